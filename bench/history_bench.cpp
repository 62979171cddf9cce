#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "store/card_history.h"

// The card history after a year of daily edits to 1,000 cards (365 versions each, some 240 MB): listing one
// card's versions, against reading that card's history file, and the start's clean-up of the whole history.
namespace quillet::bench {
namespace {

void ReadFile(const std::filesystem::path& file) {
    std::vector<char> buffer(1 << 20);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

}  // namespace
}  // namespace quillet::bench

int main() {
    using namespace quillet;
    using namespace quillet::bench;
    constexpr int kCards = 1000;
    constexpr int kDays = 365;
    constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
    const std::filesystem::path data = ScratchFolder() / "Qu_data";
    std::filesystem::create_directories(data);
    const CardHistory history(data);
    const CardTable cards = LargeCategory(kCards);
    const std::string category = "daily";
    const std::int64_t now = CardHistory::NowMs();

    bool written = true;
    const double built = MsOf([&] {
        for (std::size_t card = 0; card < cards.Size(); ++card) {
            std::vector<CardVersion> versions;
            for (int day = kDays; day > 0; --day) {
                CardVersion version;
                version.savedAt = now - day * kDayMs;
                version.categoryName = category;
                version.cardName = std::string(cards.NameAt(card));
                version.card = cards.At(card);
                version.card.content += " (day " + std::to_string(kDays - day) + ")";
                versions.push_back(std::move(version));
            }
            written = written && !history.KeepAll(std::move(versions));
        }
    });
    if (!written) {
        std::fprintf(stderr, "writing the history failed\n");
        return 1;
    }
    const HistoryUsage usage = history.Usage();
    std::printf("history of %d cards x %d daily versions: %.0f MB in %llu files, written in %.1f s\n", kCards, kDays,
                static_cast<double>(usage.bytes) / (1 << 20), static_cast<unsigned long long>(usage.files),
                built / 1000);

    std::mt19937 random(7);
    std::vector<double> listed, read;
    double slowest = 0;
    for (int round = 0; round < 200; ++round) {
        const std::size_t card = std::uniform_int_distribution<std::size_t>(0, cards.Size() - 1)(random);
        const std::string name(cards.NameAt(card));
        const CardRecord current = cards.At(card);
        std::size_t count = 0;
        // Alternating, so that neither finds the page cache warmer.
        read.push_back(
            MsOf([&] { ReadFile(data / CardHistory::kFolderName / (HistoryKey(0, category, name) + ".qv")); }));
        listed.push_back(MsOf([&] { count = history.Versions(0, category, name, &current).size(); }));
        slowest = std::max(slowest, listed.back());
        if (count != kDays) {
            std::fprintf(stderr, "expected %d versions, listed %zu\n", kDays, count);
            return 1;
        }
    }
    std::printf("list one card's versions: median %.2f ms, slowest %.2f ms (goal under 20 ms)\n", Median(listed),
                slowest);
    std::printf("ratio list one card's versions / read its history file: %.2f (for information; %.2f ms)\n",
                Median(listed) / Median(read), Median(read));

    // At the start, beside the windows: the whole history thinned to its limits (here, over the size, the
    // oldest go), then at the next day's start nothing but the heads read again.
    const double expired = MsOf([&] { history.Expire(); });
    const std::uint64_t after = history.Usage().bytes;
    const double nextDay = MsOf([&] { history.Expire(std::chrono::system_clock::now() + std::chrono::hours(25)); });
    std::printf("clean-up at the start, off the window's thread: %.0f ms down to %.0f MB; the next day's: %.0f ms\n",
                expired, static_cast<double>(after) / (1 << 20), nextDay);
    return 0;
}
