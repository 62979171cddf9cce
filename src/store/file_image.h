#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace quillet {

// A file's bytes in memory from its start, in pieces that never move once made, so a view into them stays valid
// while more is read. A large file is read on a thread of its own, a few MiB ahead of what is asked for, so its
// bytes are copied on one core while the cards in them are parsed on another.
class FileImage final {
public:
    FileImage() = default;
    ~FileImage() { StopLoading(); }
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    // Reads `fileSize` bytes at the most from the descriptor's place on; nothing else may use the descriptor
    // until StopLoading.
    void Load(int fd, std::uint64_t fileSize);
    // Waits until the first `end` bytes are held; false when they never will be: the file ended, a read failed
    // (its error number goes to `readErrno`) or memory ran out (ENOMEM).
    bool WaitFor(std::uint64_t end, int& readErrno);
    // Ends the loading where it is; what is held stays.
    void StopLoading();

    std::uint64_t Size() const { return m_size.load(std::memory_order_acquire); }
    // The bytes from `offset` to the end of the piece that holds it, as far as they are held; empty from Size() on.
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

private:
    struct Piece {
        std::uint64_t start = 0;
        std::size_t capacity = 0;
        std::unique_ptr<char[]> bytes;
    };

    // Makes the pieces that hold the first `end` bytes; false when memory runs out.
    bool Allocated(std::uint64_t end);
    // Reads the next step into the image, whose piece is made; false at the end of the file or on a failure (see
    // m_error).
    bool ReadStep();
    void LoadOnThread();

    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    // Laid out when the loading starts and made by the reading thread as it asks for them; filled in order by the
    // loading.
    std::vector<Piece> m_pieces;
    // How much is held: written by the loading, after the bytes.
    std::atomic<std::uint64_t> m_size = 0;

    std::thread m_loader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // How far the thread may read: a few MiB beyond what was asked for, in pieces already made.
    std::atomic<std::uint64_t> m_wanted = 0;
    std::atomic<bool> m_loaderWaits = false;
    bool m_stop = false;   // under m_mutex
    bool m_ended = false;  // under m_mutex: the file ended or failed before m_fileSize
    int m_error = 0;       // under m_mutex once the thread runs
};

}  // namespace quillet
