#include "entry/tool_run.h"

#include "entry/card_operations.h"
#include "store/card_store.h"

namespace quillet {

bool RunTool(CardOperations& operations, CardStore& store, const std::function<bool()>& tool) {
    if (!operations.SaveQuestionBeforeModeSwitch()) {
        return false;
    }
    if (tool()) {
        // Whatever the tool left current, its files changed behind every pane.
        store.AnnounceCategoriesChanged(store.Library());
    }
    return true;
}

}  // namespace quillet
