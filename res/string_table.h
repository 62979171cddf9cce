#pragma once

#include <string_view>

namespace quillet::res {

// The string resource of an id (UTF-8) that is no command's; empty when there is none. Commands keep their
// texts in their rows.
std::string_view LoadString(int id);

}  // namespace quillet::res
