#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// One JSON document for scripts: UTF-8 strings escaped as JSON requires, each element of the outermost array on
// a line of its own, so that a listing can be read line by line as well as whole.
class JsonWriter final {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter();

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view utf8);
    void String(std::string_view utf8);
    // Code page 936 text as the category files hold it.
    void StoredString(std::string_view stored);
    void Number(std::int64_t number);
    void Bool(bool value);

    template <typename Value>
    void Field(std::string_view key, const Value& value) {
        Key(key);
        Write(value);
    }
    void StoredField(std::string_view key, std::string_view stored) {
        Key(key);
        StoredString(stored);
    }

private:
    void Write(std::string_view utf8) { String(utf8); }
    void Write(const std::string& utf8) { String(utf8); }
    void Write(const char* utf8) { String(utf8); }
    void Write(bool value) { Bool(value); }
    template <typename Number>
    void Write(Number number) {
        this->Number(static_cast<std::int64_t>(number));
    }
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);

    std::ostream& m_out;
    std::string m_buffer;
    std::vector<bool> m_first;  // per open bracket: no element written yet
    bool m_afterKey = false;
};

}  // namespace quillet
