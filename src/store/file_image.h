#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quillet {

// A file's bytes in memory from its start, in pieces that never move once made, so a view into them stays valid
// while more is read.
class FileImage final {
public:
    std::uint64_t Size() const { return m_size; }
    // The bytes from `offset` to the end of the piece that holds it; empty from Size() on.
    std::string_view From(std::uint64_t offset) const;
    // The `bytes` bytes from `offset` on, which must all be held, in order, a piece at a time.
    template <class Take>
    void ForEachPiece(std::uint64_t offset, std::uint64_t bytes, Take&& take) const {
        while (bytes > 0) {
            const std::string_view piece = From(offset);
            const std::size_t used = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), bytes));
            take(piece.substr(0, used));
            offset += used;
            bytes -= used;
        }
    }
    // Reads on from the descriptor's position until `end` bytes are held, never more than `fileSize`: false at
    // the end of the file, or on a read error, whose number goes to `readErrno` (ENOMEM when no memory is left).
    bool ReadUpTo(int fd, std::uint64_t end, std::uint64_t fileSize, int& readErrno);

private:
    struct Piece {
        std::uint64_t start = 0;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::unique_ptr<char[]> bytes;
    };

    std::vector<Piece> m_pieces;
    std::uint64_t m_size = 0;
};

}  // namespace quillet
