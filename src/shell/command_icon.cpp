/*
 * Draws a command's toolbar icon: a rounded tile in its group's colour with the command's sign in
 * bold white on it, painted at 16, 20 and 32 pixels into one QIcon so the view can pick the
 * closest size. A command with an empty sign gets an empty icon.
 */
#include "shell/command_icon.h"

#include <QPainter>
#include <QPixmap>

namespace quillet {
namespace {

QRgb ColourOf(GlyphGroup group) {
    switch (group) {
        case GlyphGroup::View:
            return 0xff5b7c99;
        case GlyphGroup::Category:
            return 0xff2e8b57;
        case GlyphGroup::Card:
            return 0xff2f6fb0;
        case GlyphGroup::Edit:
            return 0xff6d6d6d;
        case GlyphGroup::Mode:
            return 0xff7b4fa0;
    }
    // A group value that no case names falls back to the View colour.
    return 0xff5b7c99;
}

}  // namespace

QIcon CommandIcon(const CommandRow& command) {
    if (command.glyph.empty()) {
        return {};
    }
    const QString sign = QString::fromUtf8(command.glyph.data(), static_cast<qsizetype>(command.glyph.size()));
    QIcon icon;
    for (const int size : {16, 20, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor::fromRgba(ColourOf(command.group)));
        painter.setPen(Qt::NoPen);
        // The half-pixel inset keeps the antialiased edge inside the pixmap; corners round by a
        // fifth of the side, 4 px on a 20 px tile.
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font = painter.font();
        // Integer maths gives 11 px text at 16, 13 at 20 and 22 at 32.
        font.setPixelSize(size * 11 / 16);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, sign);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace quillet
