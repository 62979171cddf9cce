#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

// One line of a comparison of two texts. A changed line is a removed line followed by its added line, each
// with the characters that differ marked.
struct DiffLine {
    enum class Kind { Same, Removed, Added };
    Kind kind = Kind::Same;
    std::string text;                                        // stored text, without its line end
    std::vector<std::pair<std::size_t, std::size_t>> marks;  // byte ranges of the characters that differ
};

// What turns `older` into `newer`, line by line; a line that changed has its differing characters marked
// (whole characters of code page 936 or GB18030). Line ends do not count: CR LF and LF are the same.
std::vector<DiffLine> CompareTexts(std::string_view older, std::string_view newer);

}  // namespace quillet
