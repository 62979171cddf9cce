#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "store/card_table.h"

namespace quillet::bench {

// Cards as users keep them, about 650 bytes each on disk (100,000 cards are some 65 MB): names of 10 to 30
// Chinese characters and a number, in code page 936, too long for a short-string buffer; texts of a few
// hundred bytes, one in fifty a few kilobytes.
CardTable LargeCategory(int cards = 100000);

// A folder in the temporary folder that holds the benchmark's files, removed at exit.
std::filesystem::path ScratchFolder();

// The milliseconds `work` takes, by the steady clock.
double MsOf(const std::function<void()>& work);
// The milliseconds since a moment of the steady clock.
double MsSince(std::chrono::steady_clock::time_point start);
// The process's resident memory now, in MiB; -1 when the system does not say.
double ResidentMiB();
// The middle one of the values; 0 for none.
double Median(std::vector<double> values);

}  // namespace quillet::bench
