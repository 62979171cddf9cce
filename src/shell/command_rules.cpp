/*
 * Decides whether a command is enabled now: unknown ids, and commands carried out above entry mode
 * that nobody provided yet, are off; otherwise the row's rule checks the data bar's visibility or
 * the web library.
 */
#include "shell/command_rules.h"

#include "store/libraries.h"

namespace quillet {

bool IsEnabled(CommandId id, const CommandContext& context) {
    const CommandRow* row = FindCommand(id);
    if (!row) {
        return false;
    }
    if (row->carriedOutAbove && !context.provided.contains(id)) {
        return false;
    }
    switch (row->rule) {
        case CommandRule::Bar:
            return context.dataBarVisible;
        case CommandRule::Web:
            return context.currentLibrary == kWebLibrary;
        case CommandRule::Plain:
        case CommandRule::Always:
            return true;
    }
    return true;
}

}  // namespace quillet
