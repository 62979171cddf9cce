#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "byte_source.h"

namespace quillet {

// A large file read front to back by a thread of its own, a few blocks ahead, while the caller parses what was
// read: the copying out of the kernel, as costly as the parsing, runs on another core. Memory stays a few
// hundred KiB however large the file.
class ReadAheadFileSource final : public OpenedFileSource {
public:
    ReadAheadFileSource();
    ~ReadAheadFileSource() override;

    bool Read(char* dst, std::size_t n) override;
    bool Skip(std::uint64_t n) override;
    // At most a block's front margin of bytes is shown in one piece, as FileSource's buffer shows.
    std::string_view Peek(std::size_t wanted) override;

private:
    static constexpr std::size_t kBlockBytes = 256 * 1024;
    // In front of every block, room for the bytes of the one before that a Peek shows with it.
    static constexpr std::size_t kMargin = 64 * 1024;
    static constexpr std::size_t kBlocks = 4;

    struct Block {
        std::size_t size = 0;  // 0: the file ended, or failed
        int error = 0;
    };

    char* Data(std::uint64_t block) { return m_memory.get() + (block % kBlocks) * (kMargin + kBlockBytes) + kMargin; }
    std::size_t Buffered() const { return m_end - m_at; }
    // Moves on to the next block, taking along the bytes not yet passed; false when there is none.
    bool NextBlock();
    // Passes over n bytes, copying them to dst unless it is null; false when the file ends or fails first.
    bool Pass(std::uint64_t n, char* dst);
    void ReadBlocks();

    std::unique_ptr<char[]> m_memory;
    Block m_blocks[kBlocks];
    // The block being parsed, and the bytes of it not yet passed: [m_at, m_end) within Data(m_current).
    std::uint64_t m_current = 0;
    char* m_at = nullptr;
    char* m_end = nullptr;
    bool m_started = false;

    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_read = 0;      // under m_mutex: blocks the thread has filled
    std::uint64_t m_released = 0;  // under m_mutex: blocks the parse is done with
    bool m_stop = false;           // under m_mutex
};

}  // namespace quillet
