#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/card_search.h"

namespace quillet {

// A library by its number (0 to 3), its name or its file prefix without the dot.
std::optional<int> ParseLibrary(const std::string& text);

// One option a command takes: a flag ("--raw") or, with `takesValue`, an option with the next argument as its
// value ("--address URL").
struct CliOption {
    std::string_view name;
    bool takesValue = false;
};

// A command's arguments after its options were taken out, wherever they stood. After "--" everything is an
// argument; an unknown "--word" is an argument too (a name may start with dashes).
struct CliArguments {
    std::vector<std::string> positional;
    std::set<std::string, std::less<>> flags;
    std::map<std::string, std::string, std::less<>> values;

    bool Has(std::string_view flag) const { return flags.contains(flag); }
    std::optional<std::string> Value(std::string_view option) const;
};

// Nothing when an option that takes a value comes last; `error` then says which.
std::optional<CliArguments> ParseArguments(const std::vector<std::string>& args, std::span<const CliOption> options,
                                           std::string& error);

struct SearchCommand {
    SearchRequest request;
    bool save = false;
    bool json = false;
};

// The search text and its options in any order; nothing for anything else, with the reason in `error`.
std::optional<SearchCommand> ParseSearch(const std::vector<std::string>& args, std::string& error);

}  // namespace quillet
