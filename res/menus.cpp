/*
 * Holds the program's menu bar, context menus, tray menu and two toolbars as constexpr tables of
 * command ids, and hands them out through the accessors declared in menus.h. A MenuItem with no
 * text of its own borrows its command's text through ItemText, and CommandId::None stands for a
 * separator in the menu tables and the toolbar lists alike. The tables sit in an anonymous
 * namespace with static storage, so every span and reference returned points at data that lasts
 * for the whole run.
 */
#include "menus.h"

namespace quillet::res {
namespace {

using enum CommandId;

// Main menu items carry no text of their own, so ItemText fills each one from its command row.
// Separators in these main-menu tables only sit between groups, never at either end.
constexpr MenuItem kMaterial[] = {
    {StartOptions}, {Statistics}, {None},         {ImportBackup}, {ExportBackup}, {Organize}, {RecycleBin},
    {None},         {Print},      {PrintPreview}, {PrintSetup},   {None},         {Exit},
};
constexpr MenuItem kCategory[] = {
    {CreateCategory}, {RenameCategory},  {DeleteCategory}, {DeleteAllCategories},
    {None},           {OrderCategories}, {ExportCategory},
};
constexpr MenuItem kCard[] = {
    {NewCard},  {SaveCard},       {RenameCard},      {DeleteCard},      {DeleteAllCards}, {UndoDelete},
    {None},     {SaveCardAsText}, {CardHistory},     {OrderCards},      {None},           {PreviousCard},
    {NextCard}, {None},           {ImportFavorites}, {ExportFavorites},
};
constexpr MenuItem kView[] = {{ToggleDataBar}, {ReadingMode}, {HideToTray}, {None}, {AlwaysOnTop}};
constexpr MenuItem kEdit[] = {{Undo},      {None}, {Cut},       {Copy},     {Paste},
                              {SelectAll}, {None}, {FindCards}, {FindNext}, {FindPrevious}};
// The tip of the day comes first, as the framework's tip component puts it there.
constexpr MenuItem kHelp[] = {{TipOfTheDay}, {None}, {About}, {Help}, {None}, {HomePage}, {MailAuthor}};
// MainMenu returns this array as it stands, so its order is the menu bar's order from left to
// right. The letter after each & is the access key, as in the tray texts.
constexpr Menu kMainMenu[] = {
    {"资料(&F)", kMaterial}, {"类别(&L)", kCategory}, {"卡片(&K)", kCard},
    {"查看(&V)", kView},     {"编辑(&E)", kEdit},     {"帮助(&H)", kHelp},
};

// Context items spell out their own text because it is worded for the pop-up. The site pop-up, for
// one, gives NewCard, RenameCard and DeleteCard texts about sites rather than cards.
constexpr MenuItem kPopupCategory[] = {
    {CreateCategory, "创建新类别"},
    {RenameCategory, "修改类别名称"},
    {DeleteAllCards, "删除类别中所有卡片"},
    {DeleteCategory, "删除当前类别"},
    {None},
    {OrderCategories, "类别顺序整理"},
    {ExportCategory, "导出类别…"},
};
constexpr MenuItem kPopupCard[] = {
    {NewCard, "创建新卡片"},
    {RenameCard, "修改卡片名称"},
    {DeleteCard, "删除当前卡片"},
    {UndoDelete, "撤销删除"},
    {SaveCardAsText, "卡片另存为"},
    {CardHistory, "历史版本…"},
    {None},
    {OrderCards, "卡片顺序整理"},
};
// The reading-mode and search-hit pop-ups have no separators and offer no editing commands, only
// viewing, saving, history and ordering.
constexpr MenuItem kPopupReadingCard[] = {{ViewCard, "查看当前卡片"},
                                          {SaveCardAsText, "卡片另存为"},
                                          {CardHistory, "历史版本…"},
                                          {OrderCards, "卡片顺序整理"}};
constexpr MenuItem kPopupReadingSite[] = {{VisitSite, "访问这个站点"},
                                          {SaveCardAsText, "卡片另存为"},
                                          {CardHistory, "历史版本…"},
                                          {OrderCards, "卡片顺序整理"}};
constexpr MenuItem kPopupSearchHit[] = {{ViewCard, "查看当前卡片"}, {SaveCardAsText, "卡片另存为"}};
constexpr MenuItem kPopupSite[] = {
    {VisitSite, "访问当前站点"},
    {None},
    {NewCard, "添加新站点"},
    {RenameCard, "修改站点描述名称"},
    {DeleteCard, "删除当前站点"},
    {UndoDelete, "撤销删除"},
    {None},
    {SaveCardAsText, "站点内容另存为"},
    {CardHistory, "历史版本…"},
    {OrderCards, "站点顺序整理"},
    {None},
    {ImportFavorites, "从IE收藏夹中导入站点"},
    {ExportFavorites, "导出站点到IE收藏夹"},
};
// ContextMenu indexes this array with Popup's value, so the entries must stay in the enum's order:
// Category, Card, ReadingCard, ReadingSite, SearchHit, Site. The site pop-up reuses the card
// pop-up's title.
constexpr Menu kContextMenus[] = {
    {"POPMENU1", kPopupCategory},    {"POPMENU2", kPopupCard},      {"POPMENU3", kPopupReadingCard},
    {"POPMENU4", kPopupReadingSite}, {"POPMENU5", kPopupSearchHit}, {"POPMENU2", kPopupSite},
};

// menus.h makes position 0 the tray menu's default item, so TrayEntryMode has to stay first.
constexpr MenuItem kTrayItems[] = {
    {TrayEntryMode, "进入录入模式(&W)"},
    {TrayReadingMode, "进入阅读模式(&R)"},
    {None},
    {StartOptions, "启动选项    (&Q)"},
    {Statistics, "资料统计    (&T)"},
    {None},
    {About, "关于 Quillet(&A)..."},
    {Exit, "退出系统    (&X)"},
};
constexpr Menu kTrayMenu{"SYS", kTrayItems};

// The toolbar lists hold bare command ids with no text, and each None among them becomes a
// separator.
constexpr CommandId kToolbar[] = {
    ToggleDataBar, Statistics, None,       CreateCategory, RenameCategory, DeleteCategory, None,  NewCard, SaveCard,
    PreviousCard,  NextCard,   RenameCard, DeleteCard,     None,           SelectAll,      Undo,  Cut,     Copy,
    Paste,         FindCards,  None,       ReadingMode,    HideToTray,     Print,          About, Exit};
// Reading mode has its own ids for start options, previous and next card, and the three ways of
// leaving. Statistics, ViewCard and About are the same ids the entry toolbar uses.
constexpr CommandId kReadingToolbar[] = {ReadingStartOptions, Statistics,      None,        ViewCard,
                                         ReadingPreviousCard, ReadingNextCard, None,        LeaveForEntryMode,
                                         LeaveForTray,        About,           LeaveAndExit};

}  // namespace

std::string_view ItemText(const MenuItem& item) {
    // An empty own text means the item inherits from its command.
    if (!item.text.empty()) {
        return item.text;
    }
    const CommandRow* row = FindCommand(item.id);
    // A row whose menu text is empty falls back to its fly-by text. An id FindCommand does not
    // know gives an empty view, which callers have to read as no text.
    return !row ? std::string_view() : !row->menuText.empty() ? row->menuText : row->flyBy;
}

std::span<const Menu> MainMenu() { return kMainMenu; }
// The enum value indexes the six-entry array with no bounds check, so Popup must keep exactly
// these six values in this order.
const Menu& ContextMenu(Popup popup) { return kContextMenus[static_cast<int>(popup)]; }
std::span<const CommandId> ToolbarCommands() { return kToolbar; }
std::span<const CommandId> ReadingToolbarCommands() { return kReadingToolbar; }
const Menu& TrayMenu() { return kTrayMenu; }

}  // namespace quillet::res
