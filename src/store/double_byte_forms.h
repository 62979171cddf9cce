#pragma once

#include <cstdint>

namespace quillet {

// The double-byte characters of code page 936 in UTF-8, tabled when the program is built (from the C library's
// converter, by make_double_byte_forms) so that no process spends its start converting them. Indexed by the two
// bytes read as one little-endian number (lead | trail << 8): each character's UTF-8 bytes from the lowest up,
// and their number in the top byte; 0 where the two bytes are no character. Only characters from U+00A0 on are
// tabled, so nothing the table gives is ASCII or a control character.
extern const std::uint32_t kDoubleByteForms[256 * 256];

}  // namespace quillet
