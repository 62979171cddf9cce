#pragma once

#include <optional>
#include <string_view>

namespace quillet {

// The character a named reference stands for ("hellip" for "&hellip;"), by its exact name; nullopt for a name
// HTML does not have.
std::optional<char32_t> NamedEntity(std::string_view name);

// The table's order, which the search relies on; a test checks it.
bool EntitiesAreSorted();

}  // namespace quillet
