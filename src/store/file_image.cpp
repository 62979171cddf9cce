#include "file_image.h"

#include <unistd.h>

#include <cerrno>
#include <new>

namespace quillet {
namespace {

// Below the size from which the C library maps memory for each request: a process that keeps freed memory
// (as the program does) serves the next file's pieces from it instead of faulting fresh pages in.
constexpr std::uint64_t kPieceBytes = 16 << 20;
// Read in steps that stay in the cache until they are parsed.
constexpr std::size_t kReadStep = 256 * 1024;
// Smaller files are read as they are parsed, without a thread.
constexpr std::uint64_t kThreadFrom = 4 << 20;
// How far the thread reads ahead of what was asked for: memory stays bounded when parsing stops early.
constexpr std::uint64_t kAhead = 8 << 20;

}  // namespace

void FileImage::Load(int fd, std::uint64_t fileSize) {
    m_fd = fd;
    m_fileSize = fileSize;
    for (std::uint64_t start = 0; start < fileSize; start += kPieceBytes) {
        m_pieces.push_back({start, static_cast<std::size_t>(std::min(kPieceBytes, fileSize - start)), nullptr});
    }
    if (fileSize >= kThreadFrom) {
        m_loader = std::thread(&FileImage::LoadOnThread, this);
    }
}

bool FileImage::Allocated(std::uint64_t end) {
    for (Piece& piece : m_pieces) {
        if (piece.start >= end) {
            break;
        }
        if (!piece.bytes) {
            try {
                piece.bytes = std::make_unique_for_overwrite<char[]>(piece.capacity);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
    }
    return true;
}

std::string_view FileImage::From(std::uint64_t offset) const {
    const std::uint64_t held = Size();
    if (offset >= held) {
        return {};
    }
    const Piece& piece = m_pieces[static_cast<std::size_t>(offset / kPieceBytes)];
    const std::size_t into = static_cast<std::size_t>(offset - piece.start);
    const std::size_t filled = static_cast<std::size_t>(std::min<std::uint64_t>(piece.capacity, held - piece.start));
    return {piece.bytes.get() + into, filled - into};
}

bool FileImage::ReadStep() {
    const std::uint64_t held = m_size.load(std::memory_order_relaxed);
    Piece& piece = m_pieces[static_cast<std::size_t>(held / kPieceBytes)];
    const std::size_t into = static_cast<std::size_t>(held - piece.start);
    ssize_t got = 0;
    do {
        got = ::read(m_fd, piece.bytes.get() + into, std::min(kReadStep, piece.capacity - into));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        m_error = got < 0 ? errno : 0;
        return false;
    }
    m_size.store(held + static_cast<std::uint64_t>(got), std::memory_order_release);
    return true;
}

void FileImage::LoadOnThread() {
    bool read = true;
    while (read && Size() < m_fileSize) {
        if (Size() >= m_wanted.load(std::memory_order_acquire)) {
            std::unique_lock lock(m_mutex);
            m_loaderWaits = true;
            m_changed.wait(lock, [this] { return m_stop || Size() < m_wanted.load(); });
            m_loaderWaits = false;
            if (m_stop) {
                break;
            }
        }
        read = ReadStep();
        {
            // Taken, so a reader that is about to wait cannot miss the news.
            std::lock_guard lock(m_mutex);
            m_ended = !read;
        }
        m_changed.notify_all();
    }
}

bool FileImage::WaitFor(std::uint64_t end, int& readErrno) {
    end = std::min(end, m_fileSize);
    // The pieces come from the memory of the thread that reads the cards, where the table that holds them will
    // be freed and its memory kept: the loading thread's own memory would be faulted in afresh every time.
    const std::uint64_t ahead = std::min(end + kAhead, m_fileSize);
    if (!Allocated(m_loader.joinable() ? ahead : end)) {
        readErrno = ENOMEM;
        return false;
    }
    if (!m_loader.joinable()) {
        while (Size() < end) {
            if (!ReadStep()) {
                readErrno = m_error;
                return false;
            }
        }
        return true;
    }
    // The loading thread reads on up to here, into pieces made above.
    if (ahead > m_wanted.load(std::memory_order_relaxed)) {
        m_wanted.store(ahead, std::memory_order_release);
        if (m_loaderWaits.load()) {
            { std::lock_guard lock(m_mutex); }
            m_changed.notify_all();
        }
    }
    if (Size() >= end) {
        return true;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return Size() >= end || m_ended; });
    if (Size() >= end) {
        return true;
    }
    readErrno = m_error;
    return false;
}

void FileImage::StopLoading() {
    if (!m_loader.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_loader.join();
}

}  // namespace quillet
