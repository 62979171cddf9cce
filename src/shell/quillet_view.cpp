/*
 * Sets up the entry-mode editor and converts its text between the widget's form and stored text.
 * Text takes the plain text, turns each line feed into CR LF and converts it with FromScreenText.
 * SetText does the reverse, clears the modified mark and announces the stored text through
 * textShown. The modified state lives in the underlying QTextDocument, which Print also renders.
 */
#include "shell/quillet_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPrinter>

#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {

CQuilletView::CQuilletView(QWidget* parent) : QPlainTextEdit(parent) {
    setAccessibleName(QStringLiteral("卡片内容"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(EditorFont());
    setTabStopDistance(TabStopDistance());
}

// Measured in the application's font, not the editor's, as 16 horizontal dialog units.
qreal CQuilletView::TabStopDistance() { return DialogUnits(QApplication::font()).ToPixels(16, 0).width(); }

QFont CQuilletView::EditorFont() {
    const QStringList families = QFontDatabase::families();
    // "宋体" where the user has it; otherwise a face whose l, 1, I and O, 0 differ, which matters in a
    // programmer's notes.
    const QString candidates[] = {QStringLiteral("宋体"),
                                  QStringLiteral("SimSun"),
                                  QStringLiteral("Noto Sans Mono CJK SC"),
                                  QStringLiteral("Sarasa Mono SC"),
                                  QStringLiteral("WenQuanYi Zen Hei Mono"),
                                  QStringLiteral("WenQuanYi Micro Hei Mono")};
    QFont font;
    // Takes the first listed family the font database knows. If none is installed, the font keeps
    // Qt's default family but still gets the pixel size.
    for (const QString& family : candidates) {
        if (families.contains(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPixelSize(14);
    return font;
}

std::string CQuilletView::Text() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromScreenText(text);
}

void CQuilletView::SetText(const std::string& stored) {
    QString text = ToScreenText(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(text);
    // Cleared after the replacement, so the program's own text never counts as an unsaved edit.
    SetModified(false);
    emit textShown(stored);
}

bool CQuilletView::Modified() const { return document()->isModified(); }

void CQuilletView::SetModified(bool modified) { document()->setModified(modified); }

void CQuilletView::Print(QPrinter& printer) const { document()->print(&printer); }

}  // namespace quillet
