#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "sparse_source.h"
#include "store/data_folder.h"
#include "store/renumber.h"

// Any bytes as the renumbering journal of a folder with a category in it, also as the start of a gigabyte of
// sparse file: recovery ends cleanly, never reads more than a journal could need (run with a malloc limit), and
// never removes the category it did not move.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/journal-fuzz-XXXXXX";
        return std::filesystem::path(::mkdtemp(pattern));
    }();
    static const struct Cleanup {
        ~Cleanup() { std::filesystem::remove_all(folder); }
    } cleanup;
    const std::filesystem::path category = folder / "Qulan.001";
    const std::filesystem::path journal = folder / kRenumberJournalName;
    for (const bool sparse : {false, true}) {
        {
            std::ofstream(category, std::ios::binary) << "QuilletArchive File:";
            std::ofstream out(journal, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        if (sparse) {
            std::filesystem::resize_file(journal, fuzz::kSparseSize);
        }
        RecoverInterruptedWork(folder);
        std::error_code error;
        // A journal that names the category's own file as moved aside may move it back; it is never lost.
        if (!std::filesystem::exists(category, error) &&
            !std::filesystem::exists(std::filesystem::path(category) += kRenumberSuffix, error)) {
            std::abort();
        }
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directory(folder, error);
    }
    return 0;
}
