/*
 * Replaces each "%s" or "%d" in the pattern with the next value, scanning from one '%' to the
 * next.
 */
#include "text_format.h"

namespace quillet {

std::string FillPattern(std::string_view pattern, std::span<const std::string> values) {
    std::string text;
    text.reserve(pattern.size());
    std::size_t next = 0;
    while (!pattern.empty()) {
        const std::size_t at = pattern.find('%');
        if (at == std::string_view::npos) {
            text += pattern;
            break;
        }
        const bool place = at + 1 < pattern.size() && (pattern[at + 1] == 's' || pattern[at + 1] == 'd');
        // Any other '%' is kept as is, and so is a place once the values run out: "5%% %s" with
        // "x" gives "5%% x".
        if (!place || next == values.size()) {
            const std::size_t keep = at + 1;
            text += pattern.substr(0, keep);
            pattern.remove_prefix(keep);
            continue;
        }
        text += pattern.substr(0, at);
        text += values[next++];
        pattern.remove_prefix(at + 2);
    }
    return text;
}

}  // namespace quillet
