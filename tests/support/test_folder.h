#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/card_record.h"

namespace quillet::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of the test.
class TestFolder final {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);
std::vector<std::string> FileNames(const std::filesystem::path& folder);

// The bytes, then zeros up to `size`, as a sparse file: only the start is really there.
void WriteSparse(const std::filesystem::path& file, std::string_view bytes, std::uint64_t size);
// A string field whose 7-byte prefix claims `length` bytes, without them.
std::string ClaimedString(std::uint32_t length);
// Runs `body` in a child process whose address space is limited to `bytes` (not under AddressSanitizer, which
// needs its own); the child's exit status, or 128 + the signal that ended it.
int RunWithAddressSpace(std::uint64_t bytes, const std::function<int()>& body);
// Runs `body` in a child process that file permissions hold: run as root, the child becomes `nobody` and the
// trees named are handed to it first, so a file without read permission is unreadable there too.
int RunWithoutPrivileges(const std::vector<std::filesystem::path>& trees, const std::function<int()>& body);

// A category file built by hand, field by field, independent of the writer under test.
std::string LengthPrefixed(std::string_view text);
std::string Int32(std::int32_t value);
std::string CategoryBytes(std::string_view name, const std::vector<CardRecord>& cards,
                          std::string_view header = "QuilletArchive File:");

}  // namespace quillet::test
