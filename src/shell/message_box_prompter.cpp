#include "shell/message_box_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

namespace quillet {
namespace {

struct Labels {
    QString yes = QStringLiteral("是(&Y)");
    QString no = QStringLiteral("否(&N)");
};

QMessageBox::StandardButton Ask(QWidget* owner, const std::string& caption, const std::string& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                const Labels& labels = {}) {
    // Without an owner of its own, the box belongs to the window the user is in, so it is never hidden behind
    // a capture window that stays on top.
    if (!owner) {
        owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text), buttons, owner);
    box.setDefaultButton(defaultButton);
    // A capture window that stays on top would cover a box of the main window (the question about its own typed
    // text, asked when the program exits): the box then stays on top too.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
            return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        })) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    const std::pair<QMessageBox::StandardButton, QString> shownLabels[] = {
        {QMessageBox::Ok, QStringLiteral("确定(&O)")},
        {QMessageBox::Yes, labels.yes},
        {QMessageBox::No, labels.no},
        {QMessageBox::Cancel, QStringLiteral("取消(&C)")}};
    for (const auto& [button, label] : shownLabels) {
        if (QAbstractButton* shown = box.button(button)) {
            shown->setText(label);
        }
    }
    // Wide enough for its caption: a short notice would otherwise show its title as dots.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 160;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

SaveAnswer AnswerOf(QMessageBox::StandardButton pressed, bool withCancel) {
    switch (pressed) {
        case QMessageBox::Yes:
            return SaveAnswer::Yes;
        case QMessageBox::No:
            return SaveAnswer::No;
        default:
            // Escape or closing the box without Cancel counts as No, as it does for a box of two buttons.
            return withCancel ? SaveAnswer::Cancel : SaveAnswer::No;
    }
}

}  // namespace

void MessageBoxPrompter::Notice(const std::string& text, const std::string& caption) {
    Ask(m_owner, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxPrompter::Confirm(const std::string& text, Default preferred) {
    return Ask(m_owner, "Quillet", text, QMessageBox::Yes | QMessageBox::No,
               preferred == Default::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

SaveAnswer MessageBoxPrompter::AskSave(const std::string& text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) {
        buttons |= QMessageBox::Cancel;
    }
    return AnswerOf(Ask(m_owner, "Quillet", text, buttons, QMessageBox::Yes), withCancel);
}

SaveAnswer MessageBoxPrompter::Choose(const std::string& text, const std::string& yesLabel,
                                      const std::string& noLabel) {
    const Labels labels{QString::fromStdString(yesLabel), QString::fromStdString(noLabel)};
    return AnswerOf(Ask(m_owner, "Quillet", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        QMessageBox::Yes, labels),
                    true);
}

}  // namespace quillet
