/*
 * Runs the organize dialog. A library tab bar and a category box choose the source category, whose
 * cards fill one checked list; the session's clipboard fills a second list. Copy, Cut and Paste
 * pass the ticked positions and the Skip or Overwrite choice to OrganizeSession, report any
 * StoreError through the prompter, and refill only the lists the action can change. The session
 * holds all the state, and the views are rebuilt from it. Before the clipboard is cleared or the
 * dialog closes, SettleCutCards makes the user put back or give up any unpasted cut cards.
 */
#include "tools/organize_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeView>

#include "entry/tool_run.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "shell/data_bar.h"
#include "shell/main_frame.h"
#include "store/libraries.h"
#include "ui/checked_name_model.h"
#include "ui/checked_row_delegate.h"
#include "ui/dialog_builder.h"
#include "ui/library_tabs.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

// Asked by SettleCutCards with yes, no and cancel: yes puts the cards back, no gives them up,
// cancel keeps the dialog open.
constexpr const char* kUnpastedCutQuestion = "剪切板中还有尚未粘贴的卡片，是否放回原来的类别？";
// Asked once by the constructor when a recovery file held cut cards: yes puts them back, no leaves
// them in the clipboard as cut cards.
constexpr const char* kRecoveredCutQuestion =
    "上次整理资料时剪切的卡片还没有粘贴，程序就结束了。\n是否把这些卡片放回原来的类别？\n"
    "（选“否”则卡片留在青榆剪切板中，可以粘贴到别的类别）";

// Shared setup for both lists; the delegate is parented to the tree, so Qt deletes it along with
// the tree.
void PrepareTree(QTreeView& tree, CheckedNameModel& model) {
    tree.setModel(&model);
    tree.setItemDelegate(new CheckedRowDelegate(&tree));
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    tree.setDragEnabled(false);
}

}  // namespace

OrganizeDialog::OrganizeDialog(CardStore& store, Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_session(store),
      m_prompter(prompter),
      m_source(new CheckedNameModel(this)),
      m_clipboard(new CheckedNameModel(this)) {
    // The template for kOrganizeDialog is dereferenced unchecked, and every Control lookup below
    // depends on the controls it builds.
    BuildDialog(*this, *res::FindDialogTemplate(res::kOrganizeDialog));
    m_tabs = Control<QTabBar>(*this, res::kOrganizeTabs);
    m_categories = Control<QComboBox>(*this, res::kOrganizeCategories);
    m_sourceTree = Control<QTreeView>(*this, res::kOrganizeSource);
    m_clipboardTree = Control<QTreeView>(*this, res::kOrganizeClipboard);
    m_overwrite = Control<QRadioButton>(*this, res::kOrganizeOverwrite);
    // Skip starts out checked, so Rule() gives Skip until the user picks Overwrite.
    Control<QRadioButton>(*this, res::kOrganizeSkip)->setChecked(true);
    PrepareTree(*m_sourceTree, *m_source);
    PrepareTree(*m_clipboardTree, *m_clipboard);
    AddLibraryTabs(*m_tabs);

    // Each button id is paired with its handler and connected in the loop below.
    const std::pair<int, void (OrganizeDialog::*)()> buttons[] = {{res::kOrganizeCopy, &OrganizeDialog::Copy},
                                                                  {res::kOrganizeCut, &OrganizeDialog::Cut},
                                                                  {res::kOrganizePaste, &OrganizeDialog::Paste},
                                                                  {res::kOrganizeClear, &OrganizeDialog::Clear}};
    for (const auto& [id, handler] : buttons) {
        connect(Control<QPushButton>(*this, id), &QPushButton::clicked, this, handler);
    }
    // These buttons act on a model directly, with no session call: ticking changes no data.
    const std::pair<int, std::pair<CheckedNameModel*, void (CheckedNameModel::*)()>> ticks[] = {
        {res::kOrganizeSourceAll, {m_source, &CheckedNameModel::TickAll}},
        {res::kOrganizeSourceInvert, {m_source, &CheckedNameModel::InvertTicks}},
        {res::kOrganizeClipboardAll, {m_clipboard, &CheckedNameModel::TickAll}},
        {res::kOrganizeClipboardInvert, {m_clipboard, &CheckedNameModel::InvertTicks}}};
    for (const auto& [id, action] : ticks) {
        connect(Control<QPushButton>(*this, id), &QPushButton::clicked, action.first, action.second);
    }

    // A library number that IsLibrary rejects falls back to library 0. The tabs are connected only
    // after this first ShowLibrary, so building them cannot call it early.
    const int library = IsLibrary(store.Library()) ? store.Library() : 0;
    ShowLibrary(library);
    connect(m_tabs, &QTabBar::currentChanged, this, &OrganizeDialog::ShowLibrary);
    connect(m_categories, &QComboBox::activated, this, &OrganizeDialog::OnCategoryChosen);

    // TakeOverRecovery loads cut cards left by an earlier run; `recovered` becomes true only when
    // it found some. The clipboard list is filled before the question, so the user sees the cards
    // being asked about.
    bool recovered = false;
    Report(m_session.TakeOverRecovery(recovered));
    if (recovered) {
        FillClipboard();
        if (m_prompter.Confirm(kRecoveredCutQuestion)) {
            Report(m_session.PutBack());
            // PutBack ends by reopening the library it started in, so tabs, category box and
            // source list are rebuilt, then the clipboard list.
            ShowLibrary(m_session.Library());
            FillClipboard();
        }
    }
}

ExistingCard OrganizeDialog::Rule() const {
    return m_overwrite->isChecked() ? ExistingCard::Overwrite : ExistingCard::Skip;
}

// A StoreError tests true only when something failed, so only failures reach the user.
void OrganizeDialog::Report(const StoreError& error) {
    if (error) {
        m_prompter.Notice(error.Message());
    }
}

// Notices about category files that were skipped are joined one per line into a single message.
void OrganizeDialog::ReportNotices() {
    std::string text;
    for (const std::string& notice : m_session.TakeNotices()) {
        text += (text.empty() ? "" : "\n") + notice;
    }
    if (!text.empty()) {
        m_prompter.Notice(text);
    }
}

// The ChooseLibrary error is reported last, after the views are rebuilt, so they show the
// session's state even when it failed.
void OrganizeDialog::ShowLibrary(int library) {
    const StoreError error = m_session.ChooseLibrary(library);
    {
        // Without the blocker setCurrentIndex would emit currentChanged and run ShowLibrary again.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_session.Library());
    }
    m_categories->clear();
    for (const OrganizeCategory& category : m_session.Categories()) {
        m_categories->addItem(ToScreenText(category.name));
    }
    // Chosen() is -1 for a library without categories, which leaves the box with no current item.
    m_categories->setCurrentIndex(m_session.Chosen());
    FillSource();
    ReportNotices();
    Report(error);
}

void OrganizeDialog::OnCategoryChosen(int index) {
    const StoreError error = m_session.ChooseCategory(index);
    FillSource();
    Report(error);
}

void OrganizeDialog::FillSource() {
    const CardTable& cards = m_session.Cards();
    m_source->Reset([&cards](std::size_t i) { return cards.NameAt(i); }, cards.Size());
}

void OrganizeDialog::FillClipboard() {
    const OrganizeClipboard& clipboard = m_session.Clipboard();
    m_clipboard->Reset([&clipboard](std::size_t i) { return std::string_view(clipboard.At(i).card.name); },
                       clipboard.Size(), true);
}

// Copying leaves the category as it was, so only the clipboard list is refilled.
void OrganizeDialog::Copy() {
    if (m_source->Empty()) {
        return;
    }
    Report(m_session.Copy(m_source->Ticked(), Rule()));
    FillClipboard();
}

// A cut changes both the category and the clipboard, so both lists are refilled.
void OrganizeDialog::Cut() {
    if (m_source->Empty()) {
        return;
    }
    Report(m_session.Cut(m_source->Ticked(), Rule()));
    FillSource();
    FillClipboard();
}

// Pasting changes the target category but no clipboard names (only cut marks), so only the source
// list is refilled.
void OrganizeDialog::Paste() {
    if (m_session.Clipboard().Empty() || m_clipboard->Empty()) {
        return;
    }
    Report(m_session.Paste(m_clipboard->Ticked(), Rule()));
    FillSource();
}

// Returns true at once when no cut card is unpasted, so closing and clearing then ask nothing.
bool OrganizeDialog::SettleCutCards() {
    if (!m_session.Clipboard().HasUnpastedCut()) {
        return true;
    }
    switch (m_prompter.AskSave(kUnpastedCutQuestion)) {
        case SaveAnswer::Yes:
            if (StoreError error = m_session.PutBack()) {
                Report(error);
                ShowLibrary(m_session.Library());
                return false;  // what could not go back stays in the clipboard, and in the recovery file
            }
            ShowLibrary(m_session.Library());
            return true;
        // Giving up sends the cards to the recycle bin; a failure is reported but the close goes
        // on.
        case SaveAnswer::No:
            Report(m_session.GiveUpCutCards());
            return true;
        case SaveAnswer::Cancel:
            return false;
    }
    return false;
}

// On a refusal the clipboard list is still refilled, since a put-back may have returned some cards
// before failing. The session's Clear empties nothing while unpasted cut cards remain.
void OrganizeDialog::Clear() {
    if (!SettleCutCards()) {
        FillClipboard();
        return;
    }
    m_session.Clear();
    FillClipboard();
}

// Both accept and reject close only when SettleCutCards allows, so Escape cannot skip the
// question.
void OrganizeDialog::accept() {
    if (SettleCutCards()) {
        QDialog::accept();
    }
}

void OrganizeDialog::reject() {
    if (SettleCutCards()) {
        QDialog::reject();
    }
}

// The lambdas hold frame, store and prompter by reference, so these must outlive the installed
// command; the dialog exists only for one exec().
void InstallOrganizeTool(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    frame.Provide(CommandId::Organize, [&frame, &store, &prompter] {
        // The tool writes category files and changes the open one: the panes read everything again.
        RunTool(frame.Operations(), store, [&store, &prompter, &frame] {
            OrganizeDialog dialog(store, prompter, &frame);
            dialog.exec();
            return true;
        });
    });
}

}  // namespace quillet
