/*
 * Reads a card's content back from a category file, either through a descriptor kept open or from
 * an in-memory image of the file. OpenFileContents records the file's size and nanosecond
 * modification time when it is built. Read compares them again before reading, then preads the
 * span and decodes it with FieldReader. CopyTo passes the raw span to a sink: it tries the sink's
 * own file copy first, then falls back to 256 KiB pieces. LoadedContents answers both calls from a
 * FileImage and joins pieces when a field crosses one; both classes treat a span past the end as
 * damage.
 */
#include "stored_contents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "byte_source.h"
#include "field_reader.h"

namespace quillet {
namespace {

constexpr std::uint64_t kCopyPiece = 256 * 1024;

bool StatOf(int fd, std::uint64_t& size, std::int64_t& modified) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    // The time is nanoseconds since the epoch, e.g. 5 s and 7 ns give 5000000007, so a rewrite
    // within the same second that keeps the size still differs.
    modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

StoreError Damaged(const std::filesystem::path& file, const char* what) {
    return StoreError{StoreErrorKind::Damaged, file, what};
}

constexpr const char* kBeyondTheEnd = "卡片内容的位置超出了文件末尾";

// A content field's bytes, prefix included, as stored text.
StoreError DecodeContent(std::string_view field, const std::filesystem::path& file, std::string& content) {
    MemorySource source(field);
    FieldReader reader(source);
    std::string value;
    // The whole span must be exactly one field: bytes left over after the string mean the span and
    // the stored field disagree, which counts as damage.
    if (!reader.ReadString(value, nullptr, FieldSize::Text) || reader.Remaining() != 0) {
        return Damaged(file, "卡片内容已经损坏");
    }
    content = std::move(value);
    return {};
}

}  // namespace

OpenFileContents::OpenFileContents(int fd, std::filesystem::path file) : m_fd(fd), m_file(std::move(file)) {
    StatOf(m_fd, m_size, m_modified);
}

OpenFileContents::~OpenFileContents() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

StoreError OpenFileContents::CheckUnchanged() const {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    if (!StatOf(m_fd, size, modified)) {
        return StoreError::FromErrno(StoreErrorKind::CannotRead, m_file, errno);
    }
    if (size != m_size || modified != m_modified) {
        return StoreError{StoreErrorKind::Refused, m_file,
                          "类别文件在读出以后被别的程序修改了，卡片内容不能再从中读出。请重新选择这个类别"};
    }
    return {};
}

StoreError OpenFileContents::ReadBytes(StoredSpan span, std::string& bytes) const {
    // The check compares against m_size - offset rather than adding offset + bytes, which could
    // wrap; with m_size 100, offset 90 and bytes 20, 20 > 10 is refused.
    if (span.offset > m_size || span.bytes > m_size - span.offset) {
        return Damaged(m_file, kBeyondTheEnd);
    }
    bytes.resize(static_cast<std::size_t>(span.bytes));
    std::uint64_t done = 0;
    while (done < span.bytes) {
        // pread reads at an absolute position without moving the descriptor's offset, and may
        // return fewer bytes than asked, hence the loop until the span is filled.
        const ssize_t got = ::pread(m_fd, bytes.data() + done, static_cast<std::size_t>(span.bytes - done),
                                    static_cast<off_t>(span.offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return StoreError::FromErrno(StoreErrorKind::CannotRead, m_file, errno);
        }
        // End of file before the span is filled means the file shrank after its size was taken.
        if (got == 0) {
            return StoreError{StoreErrorKind::CannotRead, m_file, "文件比读出时短了"};
        }
        done += static_cast<std::uint64_t>(got);
    }
    return {};
}

StoreError OpenFileContents::Read(StoredSpan span, std::string& content) const {
    if (StoreError error = CheckUnchanged()) {
        return error;
    }
    std::string field;
    if (StoreError error = ReadBytes(span, field)) {
        return error;
    }
    return DecodeContent(field, m_file, content);
}

StoreError OpenFileContents::CopyTo(StoredSpan span, ByteSink& sink) const {
    if (span.offset > m_size || span.bytes > m_size - span.offset) {
        return Damaged(m_file, kBeyondTheEnd);
    }
    // When the sink cannot copy straight from the descriptor, it returns false and the bytes go
    // through memory piece by piece.
    if (sink.CopyFromFile(m_fd, span.offset, span.bytes)) {
        return {};
    }
    std::string piece;
    for (std::uint64_t done = 0; done < span.bytes;) {
        // A 600 KiB span goes as 256, 256 and 88 KiB, with one reused buffer.
        const std::uint64_t take = std::min(kCopyPiece, span.bytes - done);
        if (StoreError error = ReadBytes({span.offset + done, take}, piece)) {
            return error;
        }
        sink.Write(piece);
        done += take;
    }
    return {};
}

StoreError LoadedContents::Read(StoredSpan span, std::string& content) const {
    if (!Holds(span)) {
        return Damaged(m_file, kBeyondTheEnd);
    }
    const std::string_view here = m_image.From(span.offset);
    // From gives the contiguous bytes from the offset to the end of its piece; when they cover the
    // span, it is decoded in place without a copy.
    if (here.size() >= span.bytes) {
        return DecodeContent(here.substr(0, static_cast<std::size_t>(span.bytes)), m_file, content);
    }
    // A field that runs across two pieces of the image.
    std::string field;
    m_image.ForEachPiece(span.offset, span.bytes, [&field](std::string_view piece) { field += piece; });
    return DecodeContent(field, m_file, content);
}

StoreError LoadedContents::CopyTo(StoredSpan span, ByteSink& sink) const {
    if (!Holds(span)) {
        return Damaged(m_file, kBeyondTheEnd);
    }
    m_image.ForEachPiece(span.offset, span.bytes, [&sink](std::string_view piece) { sink.Write(piece); });
    return {};
}

}  // namespace quillet
