/*
 * Test helpers: a temporary folder removed with its contents, raw file reads and writes, and
 * category bytes built by hand in the store's length-prefixed format. Two runners fork a child
 * that applies an address-space limit or drops root privileges before calling a body. Both share
 * RunInChild, which hands the child's exit status back to the parent.
 */
#include "support/test_folder.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillet::test {

TestFolder::TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so the pattern's own buffer is passed and then kept as
    // the path.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a test folder");
    }
    m_path = pattern;
}

TestFolder::~TestFolder() {
    std::error_code error;
    // Owner permissions are restored first, so a test that took them away from the folder cannot
    // block removal. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(m_path, error);
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so that results do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Int32(std::int32_t value) {
    // Little-endian two's complement: -1 gives four 0xFF bytes, and 5 gives 05 00 00 00.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
            static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
}

std::string LengthPrefixed(std::string_view text) {
    std::string out;
    // Lengths up to 254 take one byte. Lengths from 255 to 65533 take 0xFF and a 16-bit
    // little-endian length. Longer ones take FF FF FF and a 32-bit length, so 300 becomes FF 2C 01
    // and 70000 becomes FF FF FF 70 11 01 00.
    if (text.size() < 255) {
        out += static_cast<char>(text.size());
    } else if (text.size() < 65534) {
        out += '\xFF';
        out += static_cast<char>(text.size() & 0xFF);
        out += static_cast<char>(text.size() >> 8);
    } else {
        out += "\xFF\xFF\xFF";
        out += Int32(static_cast<std::int32_t>(text.size()));
    }
    out += text;
    return out;
}

std::string CategoryBytes(std::string_view name, const std::vector<CardRecord>& cards, std::string_view header) {
    std::string out = LengthPrefixed(header) + LengthPrefixed("Ver1.0") + LengthPrefixed(name) +
                      Int32(static_cast<std::int32_t>(cards.size()));
    for (const CardRecord& card : cards) {
        out += LengthPrefixed(card.name) + LengthPrefixed(card.content) + LengthPrefixed(card.address);
    }
    return out;
}

void WriteSparse(const std::filesystem::path& file, std::string_view bytes, std::uint64_t size) {
    WriteBytes(file, bytes);
    // resize_file extends the file with zeros.
    std::filesystem::resize_file(file, size);
}

std::string ClaimedString(std::uint32_t length) {
    return std::string("\xFF\xFF\xFF") + Int32(static_cast<std::int32_t>(length));
}

namespace {

// Runs `body` in a forked child after `prepare`; the child's exit status, or 128 + the signal that ended it.
int RunInChild(const std::function<void()>& prepare, const std::function<int()>& body) {
    // Flushes the stdio buffers so that the child does not write out the parent's pending output a
    // second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // The code stays 125 if prepare or body throws. _exit skips the exit handlers and static
        // destructors inherited from the parent.
        int code = 125;
        try {
            prepare();
            code = body();
        } catch (...) {
            // An exception must not run on into the rest of the tests in the child.
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // For example, a child ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int RunWithAddressSpace(std::uint64_t bytes, const std::function<int()>& body) {
    return RunInChild(
        [bytes] {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
#else
            static_cast<void>(bytes);
#endif
        },
        body);
}

int RunWithoutPrivileges(const std::vector<std::filesystem::path>& trees, const std::function<int()>& body) {
    return RunInChild(
        [&trees] {
            constexpr uid_t kNobody = 65534;
            // Only root can change owners or ids; any other user runs the body unchanged.
            if (::geteuid() != 0) {
                return;
            }
            for (const std::filesystem::path& tree : trees) {
                ::lchown(tree.c_str(), kNobody, kNobody);
                for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
                    ::lchown(entry.path().c_str(), kNobody, kNobody);
                }
            }
            // Groups and the gid are dropped before the uid, because after setuid the process can
            // no longer change them. If any step fails, the child exits with 124.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(124);
            }
        },
        body);
}

}  // namespace quillet::test
