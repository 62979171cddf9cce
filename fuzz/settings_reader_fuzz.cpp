#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/settings_file.h"
#include "sparse_source.h"

// Any bytes as the settings file: the reader ends cleanly and keeps a library index it can use, also from a
// gigabyte of sparse file whose strings claim all of it (run with a malloc limit); what it read is written and
// read back the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        AppSettings settings;
        CardStore store;
        fuzz::SparseSource sparse(bytes, fuzz::kSparseSize);
        ReadSettings(sparse, "sparse", settings, store);
    }
    AppSettings settings;
    CardStore store;
    MemorySource source(bytes);
    ReadSettings(source, "fuzz", settings, store);
    if (store.Library() < 0 || store.Library() > kSearchResultsLibrary) {
        std::abort();
    }
    StringSink written;
    WriteSettings(written, settings, store);
    AppSettings back;
    CardStore backStore;
    MemorySource again(written.Bytes());
    if (ReadSettings(again, "again", back, backStore) || !(back == settings) ||
        backStore.RememberedRows() != store.RememberedRows()) {
        std::abort();
    }
    return 0;
}
