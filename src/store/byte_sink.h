#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Copies `bytes` bytes of an open file from `offset` on straight into the sink, where the sink can do that
    // without them passing through memory; false when it cannot, with nothing written, and the caller copies them
    // through memory itself. A failure part way is the sink's to report, as a failed Write is.
    virtual bool CopyFromFile(int /*fd*/, std::uint64_t /*offset*/, std::uint64_t /*bytes*/) { return false; }
};

class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { m_bytes.append(bytes); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

}  // namespace quillet
