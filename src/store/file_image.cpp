#include "file_image.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <new>

namespace quillet {
namespace {

// Below the size from which the C library maps memory for each request: a process that keeps freed memory
// (as the program does) serves the next file's pieces from it instead of faulting fresh pages in.
constexpr std::uint64_t kPieceBytes = 16 << 20;
// Read in steps that stay in the cache until they are parsed.
constexpr std::size_t kReadStep = 256 * 1024;

}  // namespace

std::string_view FileImage::From(std::uint64_t offset) const {
    if (offset >= m_size) {
        return {};
    }
    // The last piece whose start is not beyond the offset.
    const auto piece = std::prev(std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                                                  [](std::uint64_t at, const Piece& p) { return at < p.start; }));
    const std::size_t into = static_cast<std::size_t>(offset - piece->start);
    return {piece->bytes.get() + into, piece->size - into};
}

bool FileImage::ReadUpTo(int fd, std::uint64_t end, std::uint64_t fileSize, int& readErrno) {
    end = std::min(end, fileSize);
    while (m_size < end) {
        if (m_pieces.empty() || m_pieces.back().size == m_pieces.back().capacity) {
            Piece piece;
            piece.start = m_size;
            piece.capacity = static_cast<std::size_t>(std::min(kPieceBytes, fileSize - m_size));
            try {
                piece.bytes = std::make_unique_for_overwrite<char[]>(piece.capacity);
                m_pieces.push_back(std::move(piece));
            } catch (const std::bad_alloc&) {
                readErrno = ENOMEM;
                return false;
            }
        }
        Piece& last = m_pieces.back();
        const std::size_t step = std::min(kReadStep, last.capacity - last.size);
        const ssize_t got = ::read(fd, last.bytes.get() + last.size, step);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            readErrno = got < 0 ? errno : 0;
            return false;
        }
        last.size += static_cast<std::size_t>(got);
        m_size += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace quillet
