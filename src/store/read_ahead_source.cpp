/*
 * Reads a file front to back on a background thread into a ring of kBlocks slots while the caller
 * consumes the bytes through Read, Skip and Peek. The first NextBlock starts the reader thread.
 * The thread fills block b into slot b % kBlocks and publishes it by raising m_read. The parser
 * raises m_released when it moves on to a block, which lets the reader reuse the slot kBlocks
 * behind. Bytes not yet passed are copied into the margin in front of the next block, so a Peek
 * can show them with that block in one piece.
 */
#include "read_ahead_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillet {

ReadAheadFileSource::ReadAheadFileSource()
    : m_memory(std::make_unique_for_overwrite<char[]>(kBlocks * (kMargin + kBlockBytes))) {}

// Setting m_stop wakes a reader that is waiting for a free slot, so join can return; a source that
// was never read has no thread to join.
ReadAheadFileSource::~ReadAheadFileSource() {
    if (m_reader.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_reader.join();
    }
}

void ReadAheadFileSource::ReadBlocks() {
    std::uint64_t left = m_size;
    for (std::uint64_t block = 0;; ++block) {
        {
            // Never into the block being parsed: the slot it shares with this one must have been released.
            std::unique_lock lock(m_mutex);
            // With kBlocks 4 and m_released 2, blocks up to 5 may be filled; block 6 waits,
            // because it shares slot 2 with the block being parsed.
            m_changed.wait(lock, [&] { return m_stop || block < m_released + kBlocks; });
            if (m_stop) {
                return;
            }
        }
        Block filled;
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockBytes));
        // A read that returns fewer bytes is repeated until the block is full; a return of 0 ends
        // the block early with error 0.
        while (filled.size < wanted) {
            const ssize_t got = ::read(m_fd, Data(block) + filled.size, wanted - filled.size);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                filled.error = got < 0 ? errno : 0;
                break;
            }
            filled.size += static_cast<std::size_t>(got);
        }
        left -= filled.size;
        {
            std::lock_guard lock(m_mutex);
            m_blocks[block % kBlocks] = filled;
            m_read = block + 1;
        }
        m_changed.notify_all();
        // An empty block marks the end of the file or a failure, and it is the last one published;
        // NextBlock returns false when it reaches it.
        if (filled.size == 0) {
            return;
        }
    }
}

bool ReadAheadFileSource::NextBlock() {
    if (!m_started) {
        m_started = true;
        m_reader = std::thread(&ReadAheadFileSource::ReadBlocks, this);
        m_current = 0;
    } else {
        ++m_current;
    }
    Block block;
    {
        std::unique_lock lock(m_mutex);
        // The block before is done with, but for the bytes carried over below.
        m_changed.wait(lock, [&] { return m_read > m_current; });
        block = m_blocks[m_current % kBlocks];
    }
    // The carried bytes always fit in the margin: Peek moves on only while fewer than kMargin
    // bytes are buffered, and Pass only when none are.
    const std::size_t carried = Buffered();
    char* data = Data(m_current);
    if (carried > 0) {
        std::memmove(data - carried, m_at, carried);
    }
    {
        std::lock_guard lock(m_mutex);
        // Released only after the carried bytes have left the previous slot, because releasing it
        // lets the reader overwrite that slot.
        m_released = m_current;
    }
    m_changed.notify_all();
    m_at = data - carried;
    m_end = data + block.size;
    if (block.size == 0) {
        m_readErrno = block.error;
        return false;
    }
    return true;
}

std::string_view ReadAheadFileSource::Peek(std::size_t wanted) {
    // With 10 bytes left in the file, Peek(100000) is cut to 10 bytes, so it never waits for
    // blocks past the end.
    wanted = static_cast<std::size_t>(std::min<std::uint64_t>({wanted, kMargin, Remaining()}));
    while (Buffered() < wanted && NextBlock()) {
    }
    return {m_at, static_cast<std::size_t>(std::min<std::uint64_t>(Buffered(), Remaining()))};
}

bool ReadAheadFileSource::Pass(std::uint64_t n, char* dst) {
    // A request past the end fails before any byte is consumed.
    if (n > Remaining()) {
        return false;
    }
    for (std::uint64_t done = 0; done < n;) {
        if (Buffered() == 0 && !NextBlock()) {
            return false;
        }
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(Buffered(), n - done));
        if (dst) {
            std::memcpy(dst + done, m_at, take);
        }
        m_at += take;
        done += take;
    }
    // The position moves only after all n bytes have been passed.
    m_position += n;
    return true;
}

bool ReadAheadFileSource::Read(char* dst, std::size_t n) { return Pass(n, dst); }

bool ReadAheadFileSource::Skip(std::uint64_t n) { return Pass(n, nullptr); }

}  // namespace quillet
