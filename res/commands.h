#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillet {

// Every command of the program. The values are the ids the menus, the toolbars and the string table have
// always used for them; 0 is no command (a separator in a menu).
enum class CommandId : int {
    None = 0,
    TipOfTheDay = 105,
    CreateCategory = 32773,
    NewCard = 32775,
    DeleteCategory = 32776,
    DeleteCard = 32777,
    ToggleDataBar = 32780,
    ReadingMode = 32781,
    RenameCategory = 32783,
    RenameCard = 32785,
    AlwaysOnTop = 32787,
    StartOptions = 32788,
    ImportBackup = 32789,
    ExportBackup = 32790,
    OrderCards = 32791,
    NextCard = 32792,
    PreviousCard = 32793,
    SaveCard = 32801,
    Statistics = 32802,
    SelectAll = 32805,
    HideToTray = 32810,
    TrayEntryMode = 32812,
    TrayReadingMode = 32813,
    LeaveForEntryMode = 32817,
    LeaveForTray = 32820,
    LeaveAndExit = 32821,
    ReadingStartOptions = 32822,
    ViewCard = 32829,
    ReadingPreviousCard = 32830,
    ReadingNextCard = 32831,
    SaveCardAsText = 32832,
    VisitSite = 32833,
    HomePage = 32835,
    MailAuthor = 32836,
    Help = 32837,
    DeleteAllCards = 32838,
    DeleteAllCategories = 32839,
    Organize = 32840,
    OrderCategories = 32844,
    ExportFavorites = 32845,
    ImportFavorites = 32846,
    UndoDelete = 32860,
    RecycleBin = 32861,
    ExportCategory = 32862,
    CardHistory = 32863,
    FindCards = 32864,
    FindNext = 32865,
    FindPrevious = 32866,
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    PrintSetup = 57606,
    Print = 57607,
    PrintPreview = 57609,
    Copy = 57634,
    Cut = 57635,
    Paste = 57637,
    Undo = 57643,
    About = 57664,
    Exit = 57665,
};

// When a command of the entry-mode window is enabled.
enum class CommandRule {
    Plain,   // no rule: enabled
    Bar,     // only while the data bar is shown
    Web,     // only while the web library is current
    Always,  // a rule that leaves it enabled
};

// The colour of a toolbar picture, one for each group of commands.
enum class GlyphGroup : std::uint8_t { View, Category, Card, Edit, Mode };

// One command: everything about it but what it does. Texts are UTF-8.
struct CommandRow {
    CommandId id;
    std::string_view flyBy = {};  // the status bar's help
    std::string_view toolTip = {};
    std::string_view menuText = {};  // in the main menu, with its keys after a tab; empty: flyBy
    std::string_view glyph = {};     // the sign on its toolbar picture; empty: no picture
    GlyphGroup group = GlyphGroup::View;
    std::string_view shortcut = {};  // portable key text ("Ctrl+P"; several: "Ctrl+F; Ctrl+K"), window-wide
    CommandRule rule = CommandRule::Plain;
    // Carried out by a library above the entry-mode window (tray, reading mode, the viewer, a tool): visibly
    // unavailable until that library took it over.
    bool carriedOutAbove = false;
    bool checkable = false;  // shows a state, on or off
};

// All commands, by id.
std::span<const CommandRow> Commands();
// The row of an id; nullptr for none.
const CommandRow* FindCommand(CommandId id);

}  // namespace quillet
