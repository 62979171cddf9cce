/*
 * Shared pieces of the benchmarks: a card table built identically on every run, one scratch folder
 * for the whole process, steady-clock timers, the process's resident memory and a median.
 */
#include "bench_data.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "store/codec.h"

namespace quillet::bench {

CardTable LargeCategory(int cards) {
    // A fixed seed, so every run builds the same names and texts and results of different runs
    // compare.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> nameLength(10, 30);
    std::uniform_int_distribution<int> textLength(200, 900);
    // Common characters, two bytes each in code page 936.
    const std::string pool = ToStoredText(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多"
        "定"
        "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由"
        "其");
    // Picks the index of one two-byte character in the pool; substr(2 * k, 2) then takes both
    // bytes, so a name never splits a character.
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() / 2 - 1);
    const std::string line = ToStoredText("青榆资料夹：卡片的内容，一行文字 card text\r\n");
    CardTable table;
    table.SetGrowthStep(500);
    for (int i = 0; i < cards; ++i) {
        std::string name;
        for (int c = nameLength(random); c > 0; --c) {
            name += pool.substr(2 * pick(random), 2);
        }
        name += std::to_string(i);
        std::string text;
        // Cards 0, 50, 100 and so on aim at 4000 bytes; the loop appends whole lines while the
        // text is shorter, so it can pass the length by less than one line.
        const int length = (i % 50 == 0) ? 4000 : textLength(random);
        while (static_cast<int>(text.size()) < length) {
            text += line;
        }
        table.Append({std::move(name), std::move(text), ""});
    }
    return table;
}

std::filesystem::path ScratchFolder() {
    struct Folder {
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "quillet-bench-XXXXXX").string();
            ::mkdtemp(pattern.data());
            path = pattern;
        }
        ~Folder() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return folder.path;
}

double MsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The line reads like VmRSS:  204800 kB; stod skips the spaces and stops at kB, and
            // dividing the kilobytes by 1024 gives 200 MiB.
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Takes the upper of the two middle values for an even count: for 1, 2, 3, 4 it returns
    // values[2], which is 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace quillet::bench
