#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "byte_sink.h"
#include "file_image.h"
#include "store_error.h"

namespace quillet {

// Where a card's content sits in its category file: the whole field, prefix included, in the form the writer
// gives it, so copying these bytes writes exactly what encoding the content again would.
struct StoredSpan {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

// The bytes of the category file a table was read from, where the contents of its cards stay until a card is
// asked for.
class StoredContents {
public:
    virtual ~StoredContents() = default;

    // The content the span holds, as stored text.
    virtual StoreError Read(StoredSpan span, std::string& content) const = 0;
    // The span's bytes as they are in the file.
    virtual StoreError CopyTo(StoredSpan span, ByteSink& sink) const = 0;
    // Refused when the bytes can no longer be the ones that were read.
    virtual StoreError CheckUnchanged() const = 0;
};

// An open category file whose card contents are read only when asked for. The file stays open, so a later
// replacement of its name (every save is one) does not change what is read; a change of the file itself is
// noticed and refused.
class OpenFileContents final : public StoredContents {
public:
    // Takes over an open descriptor of the file.
    OpenFileContents(int fd, std::filesystem::path file);
    ~OpenFileContents() override;
    OpenFileContents(const OpenFileContents&) = delete;
    OpenFileContents& operator=(const OpenFileContents&) = delete;

    StoreError Read(StoredSpan span, std::string& content) const override;
    StoreError CopyTo(StoredSpan span, ByteSink& sink) const override;
    StoreError CheckUnchanged() const override;

private:
    StoreError ReadBytes(StoredSpan span, std::string& bytes) const;

    int m_fd;
    std::filesystem::path m_file;
    std::uint64_t m_size = 0;
    std::int64_t m_modified = 0;
};

// A category file read whole into memory: the contents come from there, whatever becomes of the file.
class LoadedContents final : public StoredContents {
public:
    explicit LoadedContents(std::filesystem::path file) : m_file(std::move(file)) {}

    // Filled by the read of the file.
    FileImage& Image() { return m_image; }

    StoreError Read(StoredSpan span, std::string& content) const override;
    StoreError CopyTo(StoredSpan span, ByteSink& sink) const override;
    StoreError CheckUnchanged() const override { return {}; }

private:
    bool Holds(StoredSpan span) const {
        return span.offset <= m_image.Size() && span.bytes <= m_image.Size() - span.offset;
    }

    std::filesystem::path m_file;
    FileImage m_image;
};

}  // namespace quillet
