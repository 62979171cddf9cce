#include "cli/terminal_text.h"

#include <cstdio>

#include "store/codec.h"

namespace quillet {
namespace {

std::string Hex(const char* format, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Escapes controls; `keep` says which ASCII controls pass through unchanged.
template <class Keep>
std::string Escaped(std::string_view utf8, bool escapeBackslash, Keep&& keep) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            out += Hex("\\u%04x", static_cast<unsigned char>(utf8[++i]));
        } else if (c == '\\' && escapeBackslash) {
            out += "\\\\";
        } else if ((c < 0x20 || c == 0x7F) && !keep(c)) {
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
                    out += Hex("\\x%02x", c);
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

const std::bitset<128>& EscapedAscii() {
    static const std::bitset<128> escaped = [] {
        std::bitset<128> set;
        for (unsigned c = 0; c < 0x20; ++c) {
            set.set(c);
        }
        set.set(0x7F);
        set.set('\\');
        return set;
    }();
    return escaped;
}

void AppendEscapedName(std::string_view utf8, std::string& out) {
    out += Escaped(utf8, true, [](unsigned char) { return false; });
}

std::string EscapedName(std::string_view utf8) {
    std::string out;
    AppendEscapedName(utf8, out);
    return out;
}

std::string ShownText(std::string_view utf8, bool raw) {
    std::string text;
    if (raw) {
        text = utf8;
    } else {
        text.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            // A CR is dropped only when an LF follows. "a\r\nb" shows as "a\nb", while a lone CR
            // stays and is escaped as \r below.
            if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) {
                text += utf8[i];
            }
        }
    }
    // The backslash is not doubled in card text. LF and tab always pass through, and CR passes
    // only in raw mode.
    return Escaped(text, false, [raw](unsigned char c) { return c == '\n' || c == '\t' || (raw && c == '\r'); });
}

std::string StoredLineEnds(std::string_view utf8, bool raw) {
    if (raw) {
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // An LF that already follows a CR is left alone, so "a\nb\r\nc" becomes "a\r\nb\r\nc"; the
        // reserve adds one sixteenth for the added CRs.
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) {
            out += '\r';
        }
        out += utf8[i];
    }
    return out;
}

void EscapedLines::AddStored(std::string_view stored) {
    // Converted and checked in one pass; the rare name that needs escapes (or the converter) goes the long way.
    if (!AppendAsUtf8Unless(stored, EscapedAscii(), m_lines)) {
        AppendEscapedName(ToUtf8(stored), m_lines);
    }
}

void EscapedLines::EndLine() {
    constexpr std::size_t kBlock = 256 * 1024;
    m_lines += '\n';
    // Blocks are written only at line ends, so each write to the stream holds whole lines.
    if (m_lines.size() >= kBlock) {
        Flush();
    }
}

void EscapedLines::Flush() {
    m_out << m_lines;
    m_lines.clear();
}

}  // namespace quillet
