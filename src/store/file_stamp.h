#pragma once

#include <cstdint>
#include <filesystem>

namespace quillet {

// What tells one version of a file from another without reading it: where it lives, its size and when it was
// last written. A file replaced by a rename is another inode, so even a same-sized write in the same tick shows.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

// Empty for a file that is not there.
FileStamp StampOfFile(const std::filesystem::path& file);
// The file behind an open descriptor: what a writer wrote, whatever has happened to its name since.
FileStamp StampOfDescriptor(int fd);

}  // namespace quillet
