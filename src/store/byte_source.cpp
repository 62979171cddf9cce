/*
 * Byte sources that field readers draw from. The base Skip reads and discards, and MemorySource
 * walks a string by position. OpenedFileSource opens only regular files and records the size at
 * open; that size bounds every later read through Remaining. FileSource reads through a buffer
 * allocated on first use, and large reads bypass it. LoadingFileSource serves reads from an image
 * that loads the file, waiting until each needed range is held. CopyRest and ReadWholeFile are
 * helpers built over FileSource.
 */
#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillet {

bool ByteSource::Skip(std::uint64_t n) {
    char scratch[4096];
    // Reads in chunks of at most 4096 bytes. For example, n = 10000 reads 4096, 4096 and then 1808
    // bytes. It stops at the first failed Read, and chunks already read stay consumed.
    while (n > 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof scratch));
        if (!Read(scratch, take)) {
            return false;
        }
        n -= take;
    }
    return true;
}

bool MemorySource::Skip(std::uint64_t n) {
    // All or nothing: on failure the position is unchanged.
    if (n > Remaining()) {
        return false;
    }
    m_position += static_cast<std::size_t>(n);
    return true;
}

// Returns a pointer into the held bytes with no copy; it points into m_bytes, so it is only good
// while those bytes are unchanged.
const char* MemorySource::TakeInPlace(std::size_t n) {
    if (n > Remaining()) {
        return nullptr;
    }
    const char* at = m_bytes.data() + m_position;
    m_position += n;
    return at;
}

bool MemorySource::Read(char* dst, std::size_t n) {
    if (n > Remaining()) {
        return false;
    }
    // A zero-byte read succeeds at any position, including the end, and never touches `dst`.
    if (n > 0) {
        std::memcpy(dst, m_bytes.data() + m_position, n);
    }
    m_position += n;
    return true;
}

OpenedFileSource::~OpenedFileSource() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

StoreError OpenedFileSource::Open(const std::filesystem::path& file) {
    // Opened without blocking, then checked: a FIFO or device named like one of our files must not hang us.
    m_fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotOpen, file, errno);
    }
    struct stat info {};
    // The checks use fstat on the open descriptor rather than the path, so they apply to exactly
    // the file that was opened. On these failures m_fd stays set and the destructor closes it.
    if (::fstat(m_fd, &info) != 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotOpen, file, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return StoreError::FromErrno(StoreErrorKind::CannotOpen, file, EISDIR);
    }
    // FIFOs, devices and sockets all get this reason; only a directory is reported through errno.
    if (!S_ISREG(info.st_mode)) {
        return StoreError{StoreErrorKind::CannotOpen, file, "这不是普通文件"};
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    // The size is recorded once, here; a file that grows afterwards shows no more than this.
    m_size = static_cast<std::uint64_t>(info.st_size);
    return {};
}

// The duplicate also closes on exec and belongs to the caller; -1 means failure.
int OpenedFileSource::DuplicateDescriptor() const { return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0); }

// Appends after m_bufferEnd, so it needs room left: with a full buffer, read would return 0 and
// look like the end of the file.
bool FileSource::Fill() {
    if (!m_buffer) {
        m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    }
    ssize_t got = 0;
    do {
        got = ::read(m_fd, m_buffer.get() + m_bufferEnd, kBufferSize - m_bufferEnd);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // 0 means the file ended early, for example because it shrank since it was opened;
        // otherwise the reason is kept for ReadErrno.
        m_readErrno = got < 0 ? errno : 0;
        return false;
    }
    m_bufferEnd += static_cast<std::size_t>(got);
    return true;
}

bool FileSource::Read(char* dst, std::size_t n) {
    // A read past the recorded size fails before anything is consumed.
    if (n > Remaining()) {
        return false;
    }
    std::size_t done = 0;
    while (done < n) {
        if (const std::size_t buffered = Buffered(); buffered > 0) {
            const std::size_t take = std::min(buffered, n - done);
            std::memcpy(dst + done, m_buffer.get() + m_bufferPos, take);
            m_bufferPos += take;
            done += take;
            continue;
        }
        m_bufferPos = m_bufferEnd = 0;
        const std::size_t wanted = n - done;
        // A request smaller than the buffer refills it and loops, while one at least the buffer's
        // size is read straight into `dst`.
        if (wanted < kBufferSize) {
            if (!Fill()) {
                return false;
            }
            continue;
        }
        // A large field goes straight into its destination; small ones come from the buffer.
        const ssize_t got = ::read(m_fd, dst + done, wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            m_readErrno = got < 0 ? errno : 0;
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    // The position moves only once all n bytes have been delivered.
    m_position += n;
    return true;
}

bool FileSource::Skip(std::uint64_t n) {
    if (n > Remaining()) {
        return false;
    }
    const std::uint64_t buffered = Buffered();
    if (n <= buffered) {
        m_bufferPos += static_cast<std::size_t>(n);
        m_position += n;
        return true;
    }
    // The descriptor's offset is ahead of m_position by the buffered bytes, so only the rest is
    // sought. For example, n = 10000 with 300 buffered seeks 9700.
    if (::lseek(m_fd, static_cast<off_t>(n - buffered), SEEK_CUR) < 0) {
        m_readErrno = errno;
        return false;
    }
    m_bufferPos = m_bufferEnd = 0;
    m_position += n;
    return true;
}

std::string_view FileSource::Peek(std::size_t wanted) {
    // At most the buffer's size, and never past the recorded size.
    wanted = static_cast<std::size_t>(std::min<std::uint64_t>({wanted, kBufferSize, Remaining()}));
    if (Buffered() < wanted) {
        // What is left moves to the front and the buffer fills up behind it.
        if (m_bufferPos > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_bufferPos, Buffered());
            m_bufferEnd -= m_bufferPos;
            m_bufferPos = 0;
        }
        // The loop stops at the end of the file or on an error, and the shorter view is returned;
        // reads that follow report the error.
        while (Buffered() < wanted && Fill()) {
        }
    }
    // A file grown since it was opened shows no more than it had then.
    return {m_buffer.get() + m_bufferPos, static_cast<std::size_t>(std::min<std::uint64_t>(Buffered(), Remaining()))};
}

LoadingFileSource::~LoadingFileSource() {
    // The loading reads the descriptor, which closes after this.
    m_image.StopLoading();
}

// Loading starts at the first read, skip or peek; every call then waits until the bytes up to
// `end` are held, and WaitFor sets m_readErrno on failure.
bool LoadingFileSource::Held(std::uint64_t end) {
    if (!m_loading) {
        m_image.Load(m_fd, m_size);
        m_loading = true;
    }
    return m_image.WaitFor(end, m_readErrno);
}

bool LoadingFileSource::Read(char* dst, std::size_t n) {
    if (n > Remaining() || !Held(m_position + n)) {
        return false;
    }
    // The image is held in pieces, and a range may span several of them, so it is copied one piece
    // at a time.
    m_image.ForEachPiece(m_position, n, [&dst](std::string_view piece) {
        std::memcpy(dst, piece.data(), piece.size());
        dst += piece.size();
    });
    m_position += n;
    return true;
}

bool LoadingFileSource::Skip(std::uint64_t n) {
    // A skip also waits for its range, so skipping over bytes that cannot be read fails just as a
    // read would.
    if (n > Remaining() || !Held(m_position + n)) {
        return false;
    }
    m_position += n;
    return true;
}

std::string_view LoadingFileSource::Peek(std::size_t wanted) {
    wanted = static_cast<std::size_t>(std::min<std::uint64_t>({wanted, kLargestPeek, Remaining()}));
    const auto shown = [this](std::string_view bytes) {
        return bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), Remaining())));
    };
    // Card after card lies in the part of a piece shown last time.
    if (m_position >= m_shownFrom && m_position - m_shownFrom + wanted <= m_shown.size()) {
        return shown(m_shown.substr(static_cast<std::size_t>(m_position - m_shownFrom)));
    }
    // What cannot be read is simply not shown; the reads that follow report it.
    Held(m_position + wanted);
    // From gives the contiguous rest of the piece holding the position.
    const std::string_view here = m_image.From(m_position);
    if (here.size() >= wanted) {
        m_shown = here;
        m_shownFrom = m_position;
        return shown(here);
    }
    // Bounded by what the image holds, so after a failed load this shows fewer bytes than wanted;
    // the view lives in m_acrossPieces and is valid only until the next Peek.
    const std::uint64_t held = std::min<std::uint64_t>(wanted, m_image.Size() - m_position);
    m_acrossPieces.resize(static_cast<std::size_t>(held));
    char* to = m_acrossPieces.data();
    m_image.ForEachPiece(m_position, held, [&to](std::string_view piece) {
        std::memcpy(to, piece.data(), piece.size());
        to += piece.size();
    });
    return m_acrossPieces;
}

bool CopyRest(FileSource& source, ByteSink& sink) {
    std::string chunk;
    while (source.Remaining() > 0) {
        // Copies in chunks of at most 1 MiB. A failed read returns false after earlier chunks were
        // already written; failures on the sink's side are the sink's to report.
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(source.Remaining(), 1 << 20)));
        if (!source.Read(chunk.data(), chunk.size())) {
            return false;
        }
        sink.Write(chunk);
    }
    return true;
}

StoreError ReadWholeFile(const std::filesystem::path& file, std::string& bytes, std::uint64_t largest) {
    FileSource source;
    if (StoreError error = source.Open(file)) {
        return error;
    }
    // A file larger than `largest` is refused before anything is allocated for it.
    if (source.Remaining() > largest) {
        return StoreError{StoreErrorKind::Damaged, file,
                          "文件太大（" + std::to_string(source.Remaining()) + " 字节），不是这个程序写的"};
    }
    bytes.resize(source.Remaining());
    if (!source.Read(bytes.data(), bytes.size())) {
        bytes.clear();
        // A read that found the end early leaves ReadErrno at 0, so EIO is reported instead;
        // `bytes` is emptied on any failure.
        return StoreError::FromErrno(StoreErrorKind::CannotRead, file, source.ReadErrno() ? source.ReadErrno() : EIO);
    }
    return {};
}

}  // namespace quillet
