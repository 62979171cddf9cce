#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace quillet::test {

// Starts something that opens a modal dialog (a command, a button) and works the dialog with `drive` while it
// is open. A failure inside `drive` closes the dialog, so that a failing test ends instead of waiting for a
// user. True when the dialog was there to drive; with `optional`, its not opening is no failure.
template <typename Dialog = QDialog>
bool RunAndDrive(const std::function<void()>& start, const std::function<void(Dialog&)>& drive, bool optional = false) {
    const auto driven = std::make_shared<bool>(false);
    QTimer::singleShot(0, [driven, drive, optional] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog) {
            if (!optional) {
                QTest::qFail("the expected dialog is not open", __FILE__, __LINE__);
            }
            if (modal) {
                modal->close();
            }
            return;
        }
        drive(*dialog);
        *driven = true;
        if (QTest::currentTestFailed() && dialog->isVisible()) {
            dialog->done(QDialog::Rejected);
        }
    });
    start();
    return *driven;
}

}  // namespace quillet::test
