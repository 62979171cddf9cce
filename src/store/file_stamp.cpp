/*
 * Turns stat or fstat results into a FileStamp; the modification time becomes a single nanosecond
 * count, so 2 s and 5 ns give 2000000005.
 */
#include "file_stamp.h"

#include <sys/stat.h>

namespace quillet {
namespace {

FileStamp StampOfInfo(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}  // namespace

FileStamp StampOfFile(const std::filesystem::path& file) {
    struct stat info {};
    // A failed call, such as for a missing file, gives a default-constructed stamp.
    return ::stat(file.c_str(), &info) == 0 ? StampOfInfo(info) : FileStamp{};
}

FileStamp StampOfDescriptor(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? StampOfInfo(info) : FileStamp{};
}

}  // namespace quillet
