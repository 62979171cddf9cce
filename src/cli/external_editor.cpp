#include "cli/external_editor.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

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
    std::ifstream in(path, std::ios::binary);
    outcome.text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) {
        outcome.message = "无法读出临时文件 " + path;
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
