#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "byte_sink.h"
#include "file_image.h"
#include "store_error.h"

namespace quillet {

// Bytes read front to back, with the number still to come known in advance, so a reader can refuse a length
// that points beyond the end before it allocates anything.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills dst with exactly n bytes, or returns false (end of data or a read error).
    virtual bool Read(char* dst, std::size_t n) = 0;
    // Passes over n bytes; by default by reading them into a scratch buffer.
    virtual bool Skip(std::uint64_t n);
    // The next n bytes where they already are in memory, passed over; nullptr when the source cannot show them
    // in place (then nothing is consumed).
    virtual const char* TakeInPlace(std::size_t) { return nullptr; }
    // The bytes from the current place on that the source holds in memory, at least `wanted` of them where it
    // can (fewer at the end, or none for a source that cannot show its bytes); nothing is consumed. Valid until
    // the next call on the source.
    virtual std::string_view Peek(std::size_t /*wanted*/) { return {}; }
    virtual std::uint64_t Remaining() const = 0;
    virtual std::uint64_t Position() const = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    bool Read(char* dst, std::size_t n) override;
    bool Skip(std::uint64_t n) override;
    const char* TakeInPlace(std::size_t n) override;
    std::string_view Peek(std::size_t) override { return m_bytes.substr(m_position); }
    std::uint64_t Remaining() const override { return m_bytes.size() - m_position; }
    std::uint64_t Position() const override { return m_position; }

private:
    std::string_view m_bytes;
    std::size_t m_position = 0;
};

// A regular file opened for reading, and where in it the reading is: what the two file sources share.
class OpenedFileSource : public ByteSource {
public:
    ~OpenedFileSource() override;
    OpenedFileSource(const OpenedFileSource&) = delete;
    OpenedFileSource& operator=(const OpenedFileSource&) = delete;

    // Refuses anything but a regular file, without hanging on a FIFO or device of that name.
    StoreError Open(const std::filesystem::path& file);
    std::uint64_t Remaining() const override { return m_size - m_position; }
    std::uint64_t Position() const override { return m_position; }
    // The system error of a failed read, 0 when the data simply ended.
    int ReadErrno() const { return m_readErrno; }
    // A descriptor of the same open file, for reading it later at given offsets; -1 on failure (see errno).
    int DuplicateDescriptor() const;

protected:
    OpenedFileSource() = default;

    int m_fd = -1;
    // The size when it was opened: a file grown since shows no more than it had then.
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    int m_readErrno = 0;
};

// A file read through a small buffer: memory stays flat however large the file.
class FileSource final : public OpenedFileSource {
public:
    bool Read(char* dst, std::size_t n) override;
    // What is buffered is passed over in place; the rest by moving the file position.
    bool Skip(std::uint64_t n) override;
    // Tops the buffer up when it holds fewer than `wanted` bytes; at most the buffer's size is shown.
    std::string_view Peek(std::size_t wanted) override;
    // The open file, for reads at given offsets that leave this source's place alone.

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    std::size_t Buffered() const { return m_bufferEnd - m_bufferPos; }
    // Appends to the buffer after its last byte; false on a read error or at the end of the file.
    bool Fill();

    // Allocated at the first read, never cleared: a refill overwrites only what it reads.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_bufferPos = 0;
    std::size_t m_bufferEnd = 0;
};

// A file read whole into a FileImage as it is parsed: whatever is read, passed over or looked at stays there, so
// the cards' contents can be taken from memory later without reading the file again.
class LoadingFileSource final : public OpenedFileSource {
public:
    explicit LoadingFileSource(FileImage& image) : m_image(image) {}
    ~LoadingFileSource() override;

    bool Read(char* dst, std::size_t n) override;
    bool Skip(std::uint64_t n) override;
    // Shows what the image holds from here to the end of its piece; bytes that run across into the next piece
    // are copied together, at most FileSource's buffer size of them.
    std::string_view Peek(std::size_t wanted) override;

private:
    static constexpr std::size_t kLargestPeek = 64 * 1024;

    // Whether the image holds the first `end` bytes, waiting for them; the loading starts with the first call.
    bool Held(std::uint64_t end);

    FileImage& m_image;
    bool m_loading = false;
    // The bytes of one piece that Peek showed last, from m_shownFrom on.
    std::string_view m_shown;
    std::uint64_t m_shownFrom = 0;
    std::string m_acrossPieces;
};

// Copies what is left of the source to the sink in large pieces; false on a read error (see ReadErrno).
bool CopyRest(FileSource& source, ByteSink& sink);

// Reads a whole file. Used for small files and by tests.
// A file larger than `largest` is refused (Damaged) before anything is allocated.
StoreError ReadWholeFile(const std::filesystem::path& file, std::string& bytes,
                         std::uint64_t largest = std::numeric_limits<std::uint64_t>::max());

}  // namespace quillet
