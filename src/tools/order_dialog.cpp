/*
 * Reorders either the cards of the open category or the categories of the current library and
 * writes the new order on accept. The names are gathered once into m_names; m_order holds their
 * indexes in the order shown, and the model reads both through pointers. The buttons change only
 * m_order through MoveEntry. Accept writes the cards through Reordered or renumbers the category
 * files in the new order, and rejects with a notice on failure. InstallOrderCommands registers
 * both commands and runs the dialog inside RunTool.
 */
#include "tools/order_dialog.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <algorithm>
#include <numeric>

#include "entry/tool_run.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "store/card_store.h"
#include "ui/dialog_builder.h"
#include "ui/ordered_name_model.h"

namespace quillet {

OrderDialog::OrderDialog(Mode mode, CardStore& store, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_store(store), m_prompter(prompter), m_library(store.Library()) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kOrderDialog));
    m_list = Control<QListView>(*this, res::kOrderList);
    m_model = new OrderedNameModel(this);
    if (mode == Mode::Categories) {
        setWindowTitle(QStringLiteral("类别顺序整理："));
        for (const CategoryInfo& info : store.ListCategories(m_library, HeaderCheck::Check)) {
            // From the first category that cannot be opened on, none are listed; other errors skip
            // just that one, and m_names and m_files stay parallel.
            if (info.error.kind == StoreErrorKind::CannotOpen) {
                break;  // the categories after it take no part
            }
            if (!info.error) {
                m_names.push_back(info.name);
                m_files.push_back(info.file);
            }
        }
    } else {
        // In card mode m_files stays empty and the title is left as the template gives it.
        for (std::size_t i = 0; i < store.Cards().Size(); ++i) {
            m_names.emplace_back(store.Cards().NameAt(i));
        }
    }
    m_order.resize(m_names.size());
    // Starts as the order the names were read in, for example {0, 1, 2} for three names.
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    // The model keeps pointers to these members, which live as long as the dialog.
    m_model->Reset(&m_names, &m_order);
    m_list->setModel(m_model);
    if (!m_order.empty()) {
        Select(0);
    }
    const std::pair<int, OrderMove> buttons[] = {{res::kOrderUp, OrderMove::Up},
                                                 {res::kOrderDown, OrderMove::Down},
                                                 {res::kOrderTop, OrderMove::Top},
                                                 {res::kOrderBottom, OrderMove::Bottom}};
    for (const auto& [id, move] : buttons) {
        connect(Control<QPushButton>(*this, id), &QPushButton::clicked, this, [this, move] { Move(move); });
    }
}

void OrderDialog::Select(std::size_t row) {
    const QModelIndex index = m_model->index(static_cast<int>(row));
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void OrderDialog::Move(OrderMove move) {
    const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    const std::optional<std::size_t> selected = row >= 0 ? std::optional<std::size_t>(row) : std::nullopt;
    if (const std::optional<std::size_t> moved = MoveEntry(m_order, selected, move)) {
        // Only the rows between the old and the new position are reported; moving row 4 to the top
        // refreshes rows 0 to 4.
        m_model->Reordered(std::min(*selected, *moved), std::max(*selected, *moved));
        Select(*moved);
    }
}

void OrderDialog::accept() {
    StoreError error;
    if (m_mode == Mode::Cards) {
        // The whole records move; contents still in the file are copied from there.
        error = m_store.WriteOpenCategory(m_store.Open().storedName, m_store.Cards().Reordered(m_order));
    } else {
        std::vector<std::filesystem::path> files;
        // m_order holds original indexes in their new order: {2, 0, 1} gives the files of the
        // third, first and second categories.
        for (const std::size_t index : m_order) {
            files.push_back(m_files[index]);
        }
        error = m_store.RenumberCategories(m_library, files);
    }
    if (error) {
        m_prompter.Notice(error.Message());
        // Rejecting tells the caller nothing was reordered, so it refills nothing.
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

void InstallOrderCommands(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    frame.Provide(CommandId::OrderCards, [&frame, &store, &prompter] {
        // Without an open category there are no cards to order.
        if (!IsLibrary(store.Library()) || !store.Open().IsOpen()) {
            return;
        }
        bool ordered = false;
        RunTool(frame.Operations(), store, [&] {
            OrderDialog dialog(OrderDialog::Mode::Cards, store, prompter, QApplication::activeWindow());
            ordered = dialog.exec() == QDialog::Accepted;
            return ordered;
        });
        // The pane in use keeps its selected card in the new order (the reading window is told nothing else).
        if (ordered) {
            // Only when the order was written; a cancelled dialog leaves the tree as it was.
            frame.PaneInUse().RefillTree();
        }
    });
    frame.Provide(CommandId::OrderCategories, [&frame, &store, &prompter] {
        if (!IsLibrary(store.Library())) {
            return;
        }
        RunTool(frame.Operations(), store, [&] {
            OrderDialog dialog(OrderDialog::Mode::Categories, store, prompter, &frame);
            return dialog.exec() == QDialog::Accepted;
        });
    });
}

}  // namespace quillet
