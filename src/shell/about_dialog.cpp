/*
 * Shows the about box built from its template, with the build's version text and the splash
 * picture painted in the template's picture control's rectangle. A left-button release on the
 * dialog or on any of its child widgets accepts and closes it.
 */
#include "shell/about_dialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "shell/splash_window.h"
#include "ui/dialog_builder.h"

namespace quillet {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kAboutDialog));
    auto* version = Control<QLabel>(*this, res::kAboutVersion);
    version->setAlignment(Qt::AlignCenter);
    // One version number for the whole program, from the build.
    version->setText(QStringLiteral("Version " QUILLET_VERSION));
    // Every child made from the template gets this filter, so a click on a label or on the picture
    // closes the dialog too.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        accept();
    }
}

void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect picture = FindControl(*this, res::kAboutPicture)->geometry();
    painter.drawPixmap(picture, SplashWindow::Picture());
}

}  // namespace quillet
