/*
 * Times how long the window stays blocked while a sync tool replaces 400 category files at once,
 * and then while 10,000 conflict copies arrive, with a data folder watcher running. A second
 * thread writes or renames the files. Meanwhile the main thread pumps events until the tree shows
 * the expected card count. A 1 ms timer records the longest gap between turns of the event loop.
 * Only the stall measured while the copies are merged decides the exit code.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "res/resource_ids.h"
#include "shell/data_folder_watcher.h"
#include "shell/main_frame.h"
#include "silent_prompter.h"
#include "store/category_file.h"
#include "ui/dialog_builder.h"

// A file-sync tool bringing over 400 changed categories at once while the program shows one of them (run it
// under xvfb-run): how long the window is blocked at most while it takes the burst in, against reading the 400
// files once in the same run, and how many times the windows were told.
namespace quillet::bench {
namespace {

using Clock = std::chrono::steady_clock;
// Each file starts with 50 cards and the burst rewrites it with 51, so a shown row count of 51 is
// the sign that the new version of the shown category has been taken in.
constexpr int kCategories = 400;
constexpr int kCards = 50;

// Zero-padded to three digits: 7 gives "Quuse.007" and 400 gives "Quuse.400", well within the
// 32-byte buffer.
std::string FileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "Quuse.%03d", number);
    return name;
}

// Card i is named "card i", with the text followed by a space and i as its content and an empty
// third field; Cards(2, "before") holds "before 0" and "before 1".
CardTable Cards(int count, const std::string& text) {
    CardTable cards;
    for (int i = 0; i < count; ++i) {
        cards.Append({"card " + std::to_string(i), text + " " + std::to_string(i), ""});
    }
    return cards;
}

// Pumps events for at least ms milliseconds, each call capped at 10 ms so the elapsed check runs
// often; it lets the watcher and the window finish pending work between phases.
void SettleFor(int ms) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Baseline for the burst: each of the 400 files is read whole in one pass, and the byte total is
// dropped.
double ReadEveryFileMs(const std::filesystem::path& folder) {
    const auto start = Clock::now();
    std::size_t bytes = 0;
    for (int number = 1; number <= kCategories; ++number) {
        std::ifstream file(folder / FileName(number), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), {});
        bytes += content.size();
    }
    static_cast<void>(bytes);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace
}  // namespace quillet::bench

int main(int argc, char** argv) {
    using namespace quillet;
    using namespace quillet::bench;
    QApplication app(argc, argv);
    const std::filesystem::path home = ScratchFolder() / "sync_burst";
    // Files from an earlier run, conflict copies among them, are removed so the row counts waited
    // for below start from known values.
    std::filesystem::remove_all(home);
    const std::filesystem::path data = home / "Qu_data";
    std::filesystem::create_directories(data);
    for (int number = 1; number <= kCategories; ++number) {
        WriteCategoryFile(data / FileName(number), "category " + std::to_string(number), Cards(kCards, "before"));
    }

    // Library 1 and the first file's category name are set before the frame is built; the waits
    // below count the children of the tree's first row.
    CardStore store(home);
    store.ChooseLibrary(1);
    store.RememberCategory(1, "category 1");
    AppSettings settings;
    SilentPrompter prompter;
    CMainFrame frame(store, prompter, settings);
    frame.show();
    // Counts ChangedOnDisk calls, printed as how many times the windows were told about the burst.
    struct Count : StoreListener {
        int told = 0;
        void ChangedOnDisk(int) override { ++told; }
    } count;
    store.AddListener(count);
    // The listener is added before the watcher exists, so no notification from it can be missed.
    DataFolderWatcher watcher(store);
    QTreeView& tree = *Control<QTreeView>(frame.Bar(), res::kDataBarTree);
    const auto shownCards = [&tree] { return tree.model()->rowCount(tree.model()->index(0, 0)); };
    // Lets the first load finish, so neither the baseline nor the stall timer includes it.
    SettleFor(1500);
    const double baselineMs = ReadEveryFileMs(data);

    // The window's clock: the longest time between two turns of its event loop while the burst is taken in.
    double longestStallMs = 0;
    auto lastTurn = Clock::now();
    QTimer ticks;
    // Each timeout records the time since the previous one; ticks at 10 ms and 47 ms make the
    // longest stall 37 ms.
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longestStallMs = std::max(longestStallMs, std::chrono::duration<double, std::milli>(now - lastTurn).count());
        lastTurn = now;
    });
    ticks.start();
    // Atomic because the sync thread sets it while the main loop reads it.
    std::atomic<bool> written = false;
    const auto burstStart = Clock::now();
    std::thread syncTool([&] {
        // As Syncthing does: each new version written beside the file, then renamed over it.
        for (int number = 1; number <= kCategories; ++number) {
            WriteCategoryFile(data / ("." + FileName(number) + ".syncthing.tmp"), "category " + std::to_string(number),
                              Cards(kCards + 1, "after"));
            std::filesystem::rename(data / ("." + FileName(number) + ".syncthing.tmp"), data / FileName(number));
        }
        written = true;
    });
    // Both conditions are needed: every file written, and the shown category at 51 cards. On
    // timeout the thread is joined first, because destroying a joinable std::thread terminates the
    // program.
    while (!written || shownCards() != kCards + 1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (Clock::now() - burstStart > std::chrono::seconds(20)) {
            std::printf("the burst never showed\n");
            syncTool.join();
            return 1;
        }
    }
    const double shownAfterMs = std::chrono::duration<double, std::milli>(Clock::now() - burstStart).count();
    // A further pause lets late notifications reach the listener before count.told is printed.
    SettleFor(1500);
    syncTool.join();
    std::printf("burst of %d categories: shown %.0f ms after it began, the windows told %d time(s)\n", kCategories,
                shownAfterMs, count.told);
    std::printf(
        "ratio longest block of the window / reading the %d files once: %.2f (%.1f ms against %.1f ms; goal: "
        "blocked at most 50 ms)\n",
        kCategories, longestStallMs / baselineMs, longestStallMs, baselineMs);

    // Then a sync that was apart for long leaves 10,000 conflict copies of the category shown, each with a card
    // of its own: merged, the window blocked no longer than for the burst.
    constexpr int kCopies = 10000;
    // The copies are written in the program folder, outside the data folder, so the watcher sees
    // them only when they are renamed in. Each holds the 51 cards plus its own "copy i" card, so
    // 10,000 copies should show 51 + 10,000 rows.
    std::vector<std::filesystem::path> copies;
    for (int i = 0; i < kCopies; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Quuse.sync-conflict-20261213-101010-%07d.001", i);
        copies.push_back(home / name);
        CardTable cards = Cards(kCards + 1, "after");
        cards.Append({"copy " + std::to_string(i), "from afar", ""});
        WriteCategoryFile(copies.back(), "category 1", cards);
    }
    // Baseline for the merge: every copy read whole once.
    const auto readCopies = Clock::now();
    for (const std::filesystem::path& copy : copies) {
        std::ifstream file(copy, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), {});
    }
    const double copiesBaselineMs = std::chrono::duration<double, std::milli>(Clock::now() - readCopies).count();
    SettleFor(300);
    // Reset so the burst's stall does not carry into this phase; the 1 ms timer keeps running.
    longestStallMs = 0;
    lastTurn = Clock::now();
    const auto copiesStart = Clock::now();
    std::thread syncToolAgain([&] {
        for (const std::filesystem::path& copy : copies) {
            // Only renames, so the copies arrive as fast as the file system can move them.
            std::filesystem::rename(copy, data / copy.filename());
        }
    });
    while (shownCards() != kCards + 1 + kCopies) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (Clock::now() - copiesStart > std::chrono::seconds(60)) {
            std::printf("the conflict copies never showed\n");
            syncToolAgain.join();
            return 1;
        }
    }
    syncToolAgain.join();
    const double mergedAfterMs = std::chrono::duration<double, std::milli>(Clock::now() - copiesStart).count();
    std::printf("%d conflict copies: merged and shown %.0f ms after they came\n", kCopies, mergedAfterMs);
    std::printf(
        "ratio longest block of the window while merging / reading the %d copies once: %.2f (%.1f ms against "
        "%.1f ms; goal: blocked at most 50 ms)\n",
        kCopies, longestStallMs / copiesBaselineMs, longestStallMs, copiesBaselineMs);
    // longestStallMs was reset before the merge, so only that phase's stall is checked against 50
    // ms.
    return longestStallMs <= 50 ? 0 : 1;
}
