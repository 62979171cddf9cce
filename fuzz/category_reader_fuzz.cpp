#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "sparse_source.h"
#include "store/byte_source.h"
#include "store/category_file.h"

// Any bytes: the reader ends cleanly, never reports more cards than it kept, reads a file of them as it reads
// them from memory (contents left in the file or held in memory alike), and what it kept is written and read back
// unchanged. Run with a malloc limit, so an allocation sized from a count or a length is caught.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Reading a large sparse file takes time, so only some inputs get the sparse pass.
    if (size > 0 && ((data[0] ^ data[size - 1]) & 0x0F) == 0) {
        std::string sparseName;
        std::int32_t sparseCount = 0;
        CardTable sparseCards;
        fuzz::SparseSource sparse(bytes, fuzz::kSparseSize);
        ReadCategory(sparse, "sparse", ReadMode::Full, HeaderCheck::Skip,
                     {sparseName, sparseCount, &sparseCards, std::uint64_t{1} << 20});
        if (sparseCount < 0 || static_cast<std::size_t>(sparseCount) > sparseCards.Size()) {
            std::abort();
        }
    }

    std::string headerName;
    std::int32_t headerCount = 0;
    MemorySource headerSource(bytes);
    ReadCategory(headerSource, "fuzz", ReadMode::HeaderOnly, HeaderCheck::Check, {headerName, headerCount});

    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    MemorySource source(bytes);
    const StoreError error = ReadCategory(source, "fuzz", ReadMode::Full, HeaderCheck::Skip, {name, count, &cards});
    if (count < 0 || static_cast<std::size_t>(count) > cards.Size()) {
        std::abort();
    }

    // The streaming scan sees exactly the cards a full read keeps, and fails where it fails.
    std::string scannedName;
    std::int32_t scannedCount = 0;
    std::size_t seen = 0;
    MemorySource scanSource(bytes);
    const StoreError scanError = ScanCategory(
        scanSource, "fuzz", HeaderCheck::Skip, scannedName, scannedCount, [&](std::string_view n, std::string_view a) {
            if (seen >= cards.Size() || cards.At(seen).name != n || cards.At(seen).address != a) {
                std::abort();
            }
            ++seen;
        });
    if (static_cast<bool>(scanError) != static_cast<bool>(error) || seen != cards.Size() ||
        scannedCount != static_cast<std::int32_t>(cards.Size())) {
        std::abort();
    }
    // From a file, with the contents left in it or held in memory, the same cards and the same failure.
    static const struct ScratchFile {
        ScratchFile() {
            char pattern[] = "/tmp/category-fuzz-XXXXXX";
            ::close(::mkstemp(pattern));
            path = pattern;
        }
        ~ScratchFile() { ::unlink(path.c_str()); }
        std::string path;
    } scratch;
    const std::string& file = scratch.path;
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    for (const ReadMode mode : {ReadMode::ContentsOnDemand, ReadMode::Full}) {
        std::string fileName;
        std::int32_t fileCount = 0;
        CardTable fileCards;
        const StoreError fileError = ReadCategoryFile(file, mode, HeaderCheck::Skip, {fileName, fileCount, &fileCards});
        if (fileError.kind != error.kind || fileCards.Size() != cards.Size() || fileCount != count) {
            std::abort();
        }
        for (std::size_t i = 0; i < cards.Size(); ++i) {
            if (!(fileCards.At(i) == cards.At(i))) {
                std::abort();
            }
        }
        if (!error) {
            StringSink fromFile;
            StringSink decoded;
            if (WriteCategory(fromFile, fileName, fileCards) || WriteCategory(decoded, name, cards) ||
                fromFile.Bytes() != decoded.Bytes()) {
                std::abort();
            }
        }
    }
    if (error) {
        return 0;
    }

    StringSink written;
    WriteCategory(written, name, cards);
    std::string nameBack;
    std::int32_t countBack = 0;
    CardTable cardsBack;
    MemorySource again(written.Bytes());
    if (ReadCategory(again, "fuzz", ReadMode::Full, HeaderCheck::Check, {nameBack, countBack, &cardsBack}) ||
        nameBack != name || countBack != count || cardsBack.Size() != cards.Size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        if (!(cards.At(i) == cardsBack.At(i))) {
            std::abort();
        }
    }
    return 0;
}
