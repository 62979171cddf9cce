#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

// The messages' texts keep the original's printf-style places: each "%s" or "%d" of `pattern` is replaced in
// turn by the next value, and places beyond the values stay as they are. Bytes are copied as they are, so a
// pattern and values in one encoding give a text in it.
std::string FillPattern(std::string_view pattern, std::span<const std::string> values);

inline std::string AsFilledText(std::string_view text) { return std::string(text); }
inline std::string AsFilledText(std::integral auto number) { return std::to_string(number); }

template <typename... Values>
std::string Filled(std::string_view pattern, const Values&... values) {
    const std::array<std::string, sizeof...(Values)> texts{AsFilledText(values)...};
    return FillPattern(pattern, texts);
}

}  // namespace quillet
