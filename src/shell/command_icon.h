#pragma once

#include <QIcon>

#include "res/commands.h"

namespace quillet {

// A command's toolbar picture: its sign on a tile of its group's colour; no picture for a command without a
// sign.
QIcon CommandIcon(const CommandRow& command);

}  // namespace quillet
