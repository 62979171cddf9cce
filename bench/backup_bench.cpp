/*
 * Builds the test stores once, then for each size runs five timed operations round after round and
 * prints their medians as ratios against goals, ending with how import time grows from one size to
 * the next. Within a round the export must run before both imports, because they read the backup
 * file it has just written. The scratch folders copy, empty and copied are rebuilt before they are
 * timed and removed once a size is done.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_data.h"
#include "store/backup_file.h"
#include "store/backup_import.h"
#include "store/category_file.h"
#include "store/data_folder.h"

// The backup of a store of 100, 200 and 400 categories of 1,000 cards each (400 categories are some 260 MB), and
// with GB=1 of 1,600 categories (1 GB):
// export against reading every category file and writing as many bytes with one fsync, and the import of that
// backup into a copy of the same store (every card a duplicate) and into an empty store against the export.
// Medians of interleaved runs.
namespace quillet::bench {
namespace {

// Reads every category file and writes the same number of bytes to one file, synced once.
void Baseline(const std::filesystem::path& data, const std::filesystem::path& out) {
    // A 1 MiB buffer reused for every file; each read returns at most this much, so a large
    // category file takes several passes of the inner loop.
    std::vector<char> buffer(1 << 20);
    const int target = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (int library = 0; library < kLibraryCount; ++library) {
        for (const std::filesystem::path& file : CategoryFiles(data, library)) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            // Reads until read returns 0 at end of file, writing each chunk as it comes; only the
            // final fsync forces the bytes to disk, which is what separates this from
            // CopyEachFileSynced.
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
                [[maybe_unused]] const ssize_t written = ::write(target, buffer.data(), static_cast<std::size_t>(n));
            }
            ::close(fd);
        }
    }
    ::fsync(target);
    ::close(target);
}

// Every category file copied into an empty folder, each synced: what a restore into an empty store does at the
// least.
void CopyEachFileSynced(const std::filesystem::path& data, const std::filesystem::path& to) {
    std::vector<char> buffer(1 << 20);
    std::filesystem::create_directories(to);
    for (int library = 0; library < kLibraryCount; ++library) {
        for (const std::filesystem::path& file : CategoryFiles(data, library)) {
            const int source = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            const int target = ::open((to / file.filename()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            for (ssize_t n; (n = ::read(source, buffer.data(), buffer.size())) > 0;) {
                [[maybe_unused]] const ssize_t written = ::write(target, buffer.data(), static_cast<std::size_t>(n));
            }
            ::fsync(target);
            ::close(target);
            ::close(source);
        }
    }
    // The folder itself is synced once after all files, so the new directory entries reach the
    // disk and not only the file contents.
    const int folder = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to);
}

}  // namespace
}  // namespace quillet::bench

int main() {
    using namespace quillet;
    using namespace quillet::bench;
    const std::filesystem::path scratch = ScratchFolder();
    std::vector<int> sizes = {100, 200, 400};
    // GB=1 adds a 1,600-category store; any other value, or none, keeps the three smaller sizes.
    if (const char* gb = std::getenv("GB"); gb && std::string(gb) == "1") {
        sizes.push_back(1600);
    }
    const int largest = sizes.back();
    const int rounds = std::getenv("RUNS") ? std::atoi(std::getenv("RUNS")) : 3;
    {
        // Made once, the smaller stores as the first files of the largest.
        const CardTable cards = LargeCategory(1000);
        for (const int size : sizes) {
            std::filesystem::create_directories(scratch / std::to_string(size));
        }
        // Each category file is written once, into the largest store's folder; a nonzero result
        // from WriteCategoryFile ends the program with status 1.
        for (int c = 1; c <= largest; ++c) {
            const std::filesystem::path file = CategoryFilePath(scratch / std::to_string(largest), 0, c);
            if (WriteCategoryFile(file, "category " + std::to_string(c), cards)) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
            for (const int size : sizes) {
                // Smaller stores get hard links to the first files of the largest, so no more
                // bytes are written: with sizes 100, 200 and 400, category 150 is linked into the
                // 200 folder only, and category 300 into none.
                if (c <= size && size != largest) {
                    std::filesystem::create_hard_link(file, CategoryFilePath(scratch / std::to_string(size), 0, c));
                }
            }
        }
    }
    std::printf("backup of stores of 1,000 cards a category, medians of %d interleaved runs\n", rounds);
    std::vector<double> copyTimes, emptyTimes;
    for (const int size : sizes) {
        const std::filesystem::path data = scratch / std::to_string(size);
        const std::filesystem::path backup = scratch / "backup.quo";
        std::vector<double> baseline, exported, intoCopy, intoEmpty, copied;
        // All five operations run once per round instead of each several times in a row, so a slow
        // stretch of the disk or a change in the page cache falls on every measurement alike.
        for (int round = 0; round < rounds; ++round) {
            baseline.push_back(MsOf([&] { Baseline(data, scratch / "baseline.out"); }));
            exported.push_back(MsOf([&] { ExportBackup(data, backup); }));
            // Copied outside the timed part, so importing into it finds every card of the backup
            // already present.
            CopyFolder(data, scratch / "copy");
            intoCopy.push_back(MsOf([&] { ImportBackup(scratch / "copy", backup, {}, [](const std::string&) {}); }));
            std::filesystem::remove_all(scratch / "empty");
            intoEmpty.push_back(MsOf([&] { ImportBackup(scratch / "empty", backup, {}, [](const std::string&) {}); }));
            std::filesystem::remove_all(scratch / "copied");
            copied.push_back(MsOf([&] { CopyEachFileSynced(data, scratch / "copied"); }));
        }
        const double base = Median(baseline);
        const double out = Median(exported);
        const double copy = Median(intoCopy);
        const double empty = Median(intoEmpty);
        // The size of the backup from this size's last round, in MiB: 268,435,456 bytes divided by
        // 1 << 20 prints as 256.
        const double mib = static_cast<double>(std::filesystem::file_size(backup)) / (1 << 20);
        std::printf("\n%d categories (%.0f MiB):\n", size, mib);
        std::printf(
            "ratio export / read every file and write its bytes with one fsync: %.2f (%.0f ms / %.0f ms; "
            "goal at most 2.0)\n",
            out / base, out, base);
        std::printf("ratio import into a copy of the store / export: %.2f (%.0f ms; goal at most 3.0)\n", copy / out,
                    copy);
        std::printf("ratio import into an empty store / export: %.2f (%.0f ms; goal at most 3.0)\n", empty / out,
                    empty);
        std::printf(
            "ratio import into an empty store / copy each file and fsync it: %.2f (%.0f ms; goal at most 1.5)\n",
            empty / Median(copied), Median(copied));
        copyTimes.push_back(copy);
        emptyTimes.push_back(empty);
        // Removed before the next size so they neither take disk space nor carry over into its
        // rounds.
        std::filesystem::remove_all(scratch / "copy");
        std::filesystem::remove_all(scratch / "empty");
        std::filesystem::remove_all(scratch / "copied");
    }
    std::printf("\nlinear: ratio import of more categories / import (goal at most as many times the categories)\n");
    // Starts at the second size because each line compares a size with the one before: for 200
    // against 100 categories the goal printed is 200 / 100 = 2.0, what a time growing in
    // proportion to the categories gives.
    for (std::size_t i = 1; i < copyTimes.size(); ++i) {
        std::printf("  %d / %d categories: into a copy %.2f, into an empty store %.2f (goal at most %.1f)\n", sizes[i],
                    sizes[i - 1], copyTimes[i] / copyTimes[i - 1], emptyTimes[i] / emptyTimes[i - 1],
                    static_cast<double>(sizes[i]) / sizes[i - 1]);
    }
    return 0;
}
