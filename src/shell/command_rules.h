#pragma once

#include <set>

#include "res/commands.h"

namespace quillet {

struct CommandContext {
    bool dataBarVisible = true;
    int currentLibrary = 1;
    // The commands that libraries above the entry-mode window have taken over.
    std::set<CommandId> provided;
};

// Whether a command is enabled now, by its row's rule. A command carried out above the entry-mode window stays
// visibly unavailable until it was provided.
bool IsEnabled(CommandId id, const CommandContext& context);

}  // namespace quillet
