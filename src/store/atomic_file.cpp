#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quillet {
namespace {

// Names file-sync tools skip (Dropbox ".~*", Nextcloud "*.part"; Syncthing is told), so that a half-written file
// is never copied to another computer.
constexpr std::string_view kTemporaryPrefix = ".~quillet-";
constexpr std::string_view kTemporarySuffix = ".part";
// What earlier versions named them; left behind by a crash, they are removed as ours are.
constexpr std::string_view kOldTemporaryPrefix = ".quillet-";
constexpr std::string_view kOldTemporarySuffix = ".tmp";

// Moves the finished file into place without ever replacing a file that appeared meanwhile.
bool PlaceNew(const std::filesystem::path& temporary, const std::filesystem::path& target) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without that rename: a hard link fails on an existing name just the same.
    if (::link(temporary.c_str(), target.c_str()) != 0) {
        return false;
    }
    ::unlink(temporary.c_str());
    return true;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, Target kind)
    : m_target(std::move(target)), m_kind(kind) {}

unsigned NewFileMode() {
    // Read from the kernel rather than set and reset, which would race with other threads creating files.
    unsigned mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::IsTemporaryName(std::string_view fileName) {
    return (fileName.starts_with(kTemporaryPrefix) && fileName.ends_with(kTemporarySuffix)) ||
           (fileName.starts_with(kOldTemporaryPrefix) && fileName.ends_with(kOldTemporarySuffix));
}

StoreError AtomicFileWriter::Open() {
    mode_t mode = static_cast<mode_t>(NewFileMode());
    struct stat existing {};
    if (::lstat(m_target.c_str(), &existing) == 0 && m_kind == Target::New) {
        return StoreError::FromErrno(StoreErrorKind::CannotWrite, m_target, EEXIST);
    }
    if (::stat(m_target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return StoreError::FromErrno(StoreErrorKind::CannotWrite, m_target, EISDIR);
        }
        // Only a file is replaced: a device, a pipe or a socket in its place (through a link, say) never is.
        if (!S_ISREG(existing.st_mode)) {
            return StoreError{StoreErrorKind::CannotWrite, m_target, "这不是普通文件，没有替换它"};
        }
        // Checked on the mode bits, not with access(), so a read-only file is refused for root as well.
        if ((existing.st_mode & 0222) == 0) {
            return StoreError{StoreErrorKind::CannotWrite, m_target, "文件是只读的"};
        }
        mode = existing.st_mode & 07777;
    }
    const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
    std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    pattern += kTemporarySuffix;
    m_fd = ::mkstemps(pattern.data(), static_cast<int>(kTemporarySuffix.size()));
    if (m_fd < 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotWrite, m_target, errno);
    }
    m_temporary = pattern;
    ::fchmod(m_fd, mode);
    m_buffer.reserve(kBufferSize);
    return {};
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (m_fd < 0 || m_writeErrno != 0) {
        return;
    }
    // A large piece goes to the file as it is, after what is buffered, without being copied into the buffer.
    if (bytes.size() >= kDirectBytes) {
        Flush();
        WriteOut(bytes);
        return;
    }
    if (m_buffer.size() + bytes.size() > kBufferSize) {
        Flush();
    }
    m_buffer.append(bytes);
}

bool AtomicFileWriter::CopyFromFile(int fd, std::uint64_t offset, std::uint64_t bytes) {
    if (m_fd < 0 || m_writeErrno != 0) {
        return true;  // nothing more is written after a failure, which Commit reports
    }
    Flush();
    auto from = static_cast<off64_t>(offset);
    for (std::uint64_t done = 0; done < bytes && m_writeErrno == 0;) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - done, 1 << 30));
        const ssize_t copied = ::copy_file_range(fd, &from, m_fd, nullptr, step, 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && done == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            return false;  // not between these two files: through memory then
        }
        if (copied <= 0) {
            // A source that ends early was changed under us; the copy is not what was asked for.
            m_writeErrno = copied < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::uint64_t>(copied);
    }
    return true;
}

void AtomicFileWriter::Flush() {
    WriteOut(m_buffer);
    m_buffer.clear();
}

void AtomicFileWriter::WriteOut(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && m_writeErrno == 0) {
        const ssize_t written = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno != EINTR) {
                m_writeErrno = errno;
            }
            continue;
        }
        done += static_cast<std::size_t>(written);
    }
}

StoreError AtomicFileWriter::Commit(FolderSync folderSync) {
    if (m_fd < 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotWrite, m_target, EBADF);
    }
    Flush();
    if (m_writeErrno == 0 && ::fsync(m_fd) != 0) {
        m_writeErrno = errno;
    }
    m_written = StampOfDescriptor(m_fd);
    if (::close(m_fd) != 0 && m_writeErrno == 0) {
        m_writeErrno = errno;
    }
    m_fd = -1;
    if (m_writeErrno == 0) {
        const bool placed = m_kind == Target::New ? PlaceNew(m_temporary, m_target)
                                                  : std::rename(m_temporary.c_str(), m_target.c_str()) == 0;
        if (!placed) {
            m_writeErrno = errno;
        }
    }
    if (m_writeErrno != 0) {
        const int error = m_writeErrno;
        Discard();
        return StoreError::FromErrno(StoreErrorKind::CannotWrite, m_target, error);
    }
    m_temporary.clear();
    if (folderSync == FolderSync::Now) {
        SyncFolder(m_target.has_parent_path() ? m_target.parent_path() : ".");
    }
    return {};
}

void AtomicFileWriter::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

StoreError WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                               AtomicFileWriter::Target kind, FileStamp* written) {
    AtomicFileWriter writer(target, kind);
    if (StoreError error = writer.Open()) {
        return error;
    }
    writer.Write(bytes);
    StoreError error = writer.Commit();
    if (!error && written) {
        *written = writer.Written();
    }
    return error;
}

void RemoveTemporaryFiles(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (AtomicFileWriter::IsTemporaryName(it->path().filename().string()) && !it->is_symlink(error)) {
            ::unlink(it->path().c_str());
        }
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace quillet
