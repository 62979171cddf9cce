/*
 * Builds JSON text in a string buffer and writes it to the stream in blocks once the buffer
 * reaches 64 KiB; the destructor writes what is left plus a final newline. Each value method first
 * calls BeforeValue, which adds the comma from a per-bracket stack of "nothing written yet" flags
 * and starts a new line for every element of the outermost container. Key sets m_afterKey, so the
 * value that follows gets no separator.
 */
#include "cli/json_writer.h"

#include <ostream>

#include "store/codec.h"

namespace quillet {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;

void AppendJsonString(std::string_view utf8, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

JsonWriter::~JsonWriter() {
    m_buffer += '\n';
    m_out << m_buffer;
}

void JsonWriter::BeforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back()) {
            m_buffer += ',';
        }
        m_first.back() = false;
        if (m_first.size() == 1) {
            m_buffer += '\n';
        }
    }
    // The check comes before the value is appended, so the buffer can go past kFlushSize by one
    // value.
    if (m_buffer.size() >= kFlushSize) {
        m_out << m_buffer;
        m_buffer.clear();
    }
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    m_buffer += bracket;
    m_first.push_back(true);
}

void JsonWriter::Close(char bracket) {
    // The closing bracket's flag has to be read before it is popped. An outermost [1,2] ends with
    // "\n]", while an empty [] gets no newline.
    const bool outermostWithElements = m_first.size() == 1 && !m_first.back();
    m_first.pop_back();
    if (outermostWithElements) {
        m_buffer += '\n';
    }
    m_buffer += bracket;
}

void JsonWriter::Key(std::string_view utf8) {
    BeforeValue();
    AppendJsonString(utf8, m_buffer);
    m_buffer += ':';
    m_afterKey = true;
}

void JsonWriter::String(std::string_view utf8) {
    BeforeValue();
    AppendJsonString(utf8, m_buffer);
}

void JsonWriter::StoredString(std::string_view stored) { String(ToUtf8(stored)); }

void JsonWriter::Number(std::int64_t number) {
    BeforeValue();
    m_buffer += std::to_string(number);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    m_buffer += value ? "true" : "false";
}

}  // namespace quillet
