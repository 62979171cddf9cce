#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sparse_source.h"
#include "tools/organize_session.h"

// Any bytes as the organize tool's recovery file, also as the start of a gigabyte of sparse file: taking it over
// ends cleanly (run with a malloc limit); a file that is refused is set aside, never left in the way or
// overwritten.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    static const std::filesystem::path home = [] {
        char pattern[] = "/tmp/cut-fuzz-XXXXXX";
        return std::filesystem::path(::mkdtemp(pattern));
    }();
    static const struct Cleanup {
        ~Cleanup() { std::filesystem::remove_all(home); }
    } cleanup;
    for (const bool sparse : {false, true}) {
        CardStore store(home);
        store.EnsureDataFolder();
        OrganizeSession session(store);
        {
            std::ofstream out(session.RecoveryFile(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        if (sparse) {
            std::filesystem::resize_file(session.RecoveryFile(), fuzz::kSparseSize);
        }
        bool found = false;
        const StoreError error = session.TakeOverRecovery(found, std::uint64_t{16} << 20);
        std::error_code missing;
        if (error && std::filesystem::exists(session.RecoveryFile(), missing)) {
            std::abort();
        }
        if (found != session.Clipboard().HasUnpastedCut()) {
            std::abort();
        }
        std::filesystem::remove_all(store.CategoryFolder(), missing);
    }
    return 0;
}
