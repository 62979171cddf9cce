#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillet {

InstanceLock::~InstanceLock() { Release(); }

std::filesystem::path InstanceLock::LockFilePath() {
    // The first folder that is ours alone: a runtime folder others can write (a session that set it to /tmp) would
    // let anyone take the lock or the socket, and so would a folder planted in the shared temporary folder.
    std::vector<std::filesystem::path> candidates;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool hasRuntime = runtime && *runtime;
    if (hasRuntime) {
        candidates.emplace_back(runtime);
    }
    candidates.push_back(std::filesystem::temp_directory_path() / ("quillet-" + std::to_string(::getuid())));
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache) {
        candidates.push_back(std::filesystem::path(cache) / "quillet");
    } else if (home && *home) {
        candidates.push_back(std::filesystem::path(home) / ".cache" / "quillet");
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::filesystem::path& folder = candidates[i];
        if (i > 0 || !hasRuntime) {  // the session makes its runtime folder; ours we make
            std::error_code ignored;
            std::filesystem::create_directories(folder.parent_path(), ignored);
            ::mkdir(folder.c_str(), 0700);
        }
        if (IsPrivateFolder(folder)) {
            return folder / kInstanceLockName;
        }
    }
    return candidates.front() / kInstanceLockName;  // none will do: TryAcquire runs without the lock
}

bool InstanceLock::IsPrivateFolder(const std::filesystem::path& folder) {
    // In a shared temporary folder anyone may have made it first: only our own, closed folder will do.
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

bool InstanceLock::TryAcquire() {
    if (Held()) {
        return true;
    }
    const std::filesystem::path path = LockFilePath();
    if (!IsPrivateFolder(path.parent_path())) {
        // Another user's folder or a link: never touched. The data folder's own lock still keeps the data safe.
        return true;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Without a place for this lock the program still runs; the data folder's lock guards the data.
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace quillet
