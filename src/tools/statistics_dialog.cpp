/*
 * Shows, in a list, the lines that StoreStatistics produces for the data folder, reports files it
 * could not read in a single notice, and ties its button to the frame's card-order command.
 * InstallStatistics registers the command, which does nothing unless the store's current library
 * is a library.
 */
#include "tools/statistics_dialog.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "store/card_store.h"
#include "store/statistics.h"
#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {

StatisticsDialog::StatisticsDialog(CMainFrame& frame, const std::filesystem::path& dataFolder, Prompter& prompter)
    : QDialog(&frame) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kStatisticsDialog));
    const Statistics statistics = StoreStatistics(dataFolder);
    auto* list = Control<QListWidget>(*this, res::kStatisticsList);
    for (const std::string& line : statistics.lines) {
        list->addItem(ToScreenText(line));
    }
    // All unreadable-file messages go into one notice, one per line, before the dialog is shown.
    if (!statistics.unreadable.empty()) {
        std::string text;
        for (const std::string& message : statistics.unreadable) {
            text += (text.empty() ? "" : "\n") + message;
        }
        prompter.Notice(text);
    }
    // The order dialog is the frame's command: offered here exactly when the program offers it.
    auto* order = Control<QPushButton>(*this, res::kStatisticsOrderCards);
    QAction* orderCards = frame.Command(CommandId::OrderCards);
    // The frame's commands are refreshed first, so the action's enabled state read next is
    // current.
    frame.UpdateCommands();
    order->setEnabled(orderCards && orderCards->isEnabled());
    if (!order->isEnabled()) {
        order->setToolTip(QStringLiteral("这个版本还没有提供卡片顺序整理"));
    }
    // Checked again on each click, since the command may be missing or become disabled while the
    // dialog is open.
    connect(order, &QPushButton::clicked, this, [orderCards] {
        if (orderCards && orderCards->isEnabled()) {
            orderCards->trigger();
        }
    });
}

void InstallStatistics(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    frame.Provide(CommandId::Statistics, [&frame, &store, &prompter] {
        if (!IsLibrary(store.Library())) {
            return;
        }
        StatisticsDialog dialog(frame, store.CategoryFolder(), prompter);
        dialog.exec();
    });
}

}  // namespace quillet
