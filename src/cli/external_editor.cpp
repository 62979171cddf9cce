#include "cli/external_editor.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "store/codec.h"

extern char** environ;

namespace quillet {
namespace {

std::string EditorCommand() {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return value;
        }
    }
    return "sensible-editor";
}

std::filesystem::path TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// What an edit may add to a text: far beyond any card typed by hand, well within memory.
constexpr std::size_t kLargestGrowth = 64 * 1024 * 1024;

// Reads back what the editor left, only from a regular file at our name: never through a link (another file's
// text would become the card's), from a pipe (which would never end) or a device. What is not such a file, or
// too large to be a card, goes; nothing of the user's is in it.
bool ReadEdited(const std::string& path, std::size_t largest, EditorOutcome& outcome) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    const bool regular = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || static_cast<std::uint64_t>(info.st_size) > largest) {
        if (fd >= 0) {
            ::close(fd);
        }
        outcome.message = !regular ? "编辑器留下的 " + path + " 不是普通文件"
                                   : "编辑后的文字太大（" + std::to_string(info.st_size) + " 字节）";
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // a link or an empty folder; a full folder stays
        outcome.file.clear();
        return false;
    }
    outcome.text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    int readErrno = 0;
    while (done < outcome.text.size()) {
        const ssize_t got = ::read(fd, outcome.text.data() + done, outcome.text.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            readErrno = got < 0 ? errno : 0;  // a file cut short meanwhile: what is there
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    outcome.text.resize(done);
    if (readErrno != 0) {
        outcome.message = "无法读出临时文件 " + path + "：" + std::strerror(readErrno);
        return false;
    }
    return true;
}

}  // namespace

EditorOutcome EditInEditor(const std::string& utf8Text) {
    EditorOutcome outcome;
    std::string path = (TemporaryFolder() / "quillet-XXXXXX.txt").string();
    const int descriptor = ::mkstemps(path.data(), 4);  // 0600: a card may hold a password
    if (descriptor < 0) {
        outcome.message = "无法建立临时文件：" + std::string(std::strerror(errno));
        return outcome;
    }
    outcome.file = path;
    const std::string& text = utf8Text;
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    if (!written) {
        outcome.message = "无法写入临时文件 " + path;
        return outcome;
    }

    const std::string editor = EditorCommand();
    const std::string script = editor + " \"$1\"";
    const char* argv[] = {"sh", "-c", script.c_str(), "sh", path.c_str(), nullptr};
    pid_t child = 0;
    if (const int error = ::posix_spawnp(&child, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ)) {
        outcome.message = "无法启动编辑器：" + std::string(std::strerror(error));
        return outcome;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.message = "编辑器“" + editor + "”没有正常结束" +
                          (WIFEXITED(status) ? "（退出状态 " + std::to_string(WEXITSTATUS(status)) + "）" : "");
        return outcome;
    }
    if (!ReadEdited(path, kLargestGrowth + text.size(), outcome)) {
        return outcome;
    }
    if (!IsValidUtf8(outcome.text)) {
        outcome.message = "编辑后的文字不是有效的 UTF-8 文本";
        return outcome;
    }
    outcome.end = outcome.text == text ? EditorOutcome::End::Unchanged : EditorOutcome::End::Changed;
    return outcome;
}

}  // namespace quillet
