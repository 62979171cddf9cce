#pragma once

#include <span>
#include <string_view>

#include "commands.h"

namespace quillet::res {

// One menu item: its command, and its text when it is not the command's menu text. CommandId::None is a
// separator.
struct MenuItem {
    CommandId id;
    std::string_view text = {};
};

struct Menu {
    std::string_view title;
    std::span<const MenuItem> items;
};

// The text a menu item shows: its own, else its command's.
std::string_view ItemText(const MenuItem& item);

// Menu 128: the main menu, in order.
std::span<const Menu> MainMenu();

// The context menus of the data bar and the reading window (menu 138).
enum class Popup { Category, Card, ReadingCard, ReadingSite, SearchHit, Site };
const Menu& ContextMenu(Popup popup);

// Menu 143: the tray icon's one pop-up; position 0 is its default item.
const Menu& TrayMenu();
// Toolbar 128: its commands in order; CommandId::None is a separator.
std::span<const CommandId> ToolbarCommands();
// Reading mode's toolbar (resource 150), in the same form.
std::span<const CommandId> ReadingToolbarCommands();

}  // namespace quillet::res
