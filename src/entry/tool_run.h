#pragma once

#include <functional>

namespace quillet {

class CardOperations;
class CardStore;

// Every tool that reads or writes category files runs through here: first the save question for a changed card
// (a failed save keeps the tool closed), then the tool, which answers whether it wrote anything; after a tool
// that wrote, the windows showing the library read it again. False when the tool did not run.
bool RunTool(CardOperations& operations, CardStore& store, const std::function<bool()>& tool);

}  // namespace quillet
