/*
 * Builds one main frame over a scratch store and runs three timed scenarios in order: the
 * statistics of 2,000 categories, the organize tool and the order dialog on 20,000 cards, and the
 * recycle bin's window. Each scenario creates its own files. The statistics scenario deletes its
 * files afterwards, so the organize scenario starts on an empty data folder. The recycle bin
 * scenario empties the bin before and after. A shared Median helper runs an optional untimed
 * set-up before each timed run.
 */
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

#include "bench_data.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "silent_prompter.h"
#include "store/category_file.h"
#include "store/data_folder.h"
#include "store/recycle_bin.h"
#include "store/statistics.h"
#include "tools/order_dialog.h"
#include "tools/organize_dialog.h"
#include "tools/recycle_bin_dialog.h"
#include "tools/statistics_dialog.h"
#include "ui/dialog_builder.h"

// The tools on a real display (run it under xvfb-run): the statistics of a store of 2,000 categories against
// reading the same files' headers, and the organize tool and the order dialog with a category of 20,000 cards.
// Medians of seven runs, in one process.
namespace quillet::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Two passes, because work handled in the first, such as a layout or a repaint, can post more
// events that the second then handles.
void Settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// setUp runs outside the timing and is skipped when empty. nth_element puts the fourth smallest of
// seven at index 3, which is the median, without a full sort: 5, 9, 4, 7, 6, 8, 3 gives 6.
double Median(const std::function<void()>& setUp, const std::function<void()>& timed) {
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        if (setUp) {
            setUp();
        }
        const Clock::time_point start = Clock::now();
        timed();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 3, times.end());
    return times[3];
}

void Statistics2000(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    const std::filesystem::path data = store.CategoryFolder();
    CardTable few;
    for (int i = 0; i < 10; ++i) {
        few.Append({"卡片 " + std::to_string(i), std::string(300, 'x'), ""});
    }
    const char* patterns[] = {"Qulan", "Quuse", "Quown", "Quweb"};
    for (int i = 0; i < 2000; ++i) {
        char file[32];
        // i % 4 picks the pattern and i / 4 + 1 the number: i = 0 gives "Qulan.001", i = 5 gives
        // "Quuse.002", and i = 1999 gives "Quweb.500".
        std::snprintf(file, sizeof file, "%s.%03d", patterns[i % 4], i / 4 + 1);
        WriteCategoryFile(data / file, "类别 " + std::to_string(i), few);
    }
    // Baseline: only the header of every category file in every library is read and checked.
    const double headers = Median({}, [&] {
        for (int library = 0; library < kLibraryCount; ++library) {
            for (const std::filesystem::path& file : CategoryFiles(data, library)) {
                std::string name;
                std::int32_t count = 0;
                ReadCategoryFile(file, ReadMode::HeaderOnly, HeaderCheck::Check, {name, count});
            }
        }
    });
    const double statistics = Median({}, [&] { StoreStatistics(data); });
    // The dialog is built, shown and settled inside the timing, and it is destroyed at the end of
    // each run.
    const double dialog = Median({}, [&] {
        StatisticsDialog shown(frame, data, prompter);
        shown.show();
        Settle();
    });
    std::printf(
        "statistics of 2,000 categories: %.1f ms, the dialog shown %.1f ms; reading their headers %.1f ms; "
        "ratios %.2f and %.2f\n",
        statistics, dialog, headers, statistics / headers, dialog / headers);
    // Removes everything in the data folder, so the later scenarios do not see these 2,000 files.
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        std::filesystem::remove(entry.path());
    }
}

void Organize20000(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    const std::filesystem::path big = store.CategoryFolder() / "Qulan.001";
    const std::filesystem::path target = store.CategoryFolder() / "Qulan.002";
    const CardTable cards = LargeCategory(20000);
    // Rewrites both files and resets the store's choice before every run, because copy, paste and
    // cut change the files and the state a run starts from.
    const auto reset = [&] {
        WriteCategoryFile(big, "大类别", cards);
        WriteCategoryFile(target, "空类别", CardTable{});
        store.ChooseLibrary(0);
        store.CloseCategory();
        store.RememberCategory(0, "大类别");
    };
    const double open = Median(reset, [&] {
        OrganizeDialog dialog(store, prompter, &frame);
        dialog.show();
        Settle();
    });
    // Indices 0 to 19,999 select every card.
    std::vector<std::size_t> all(20000);
    std::iota(all.begin(), all.end(), std::size_t{0});
    double copy = 0, paste = 0, cut = 0;
    {
        std::vector<double> copies, pastes, cuts;
        for (int run = 0; run < 7; ++run) {
            reset();
            // A fresh session per run. Each of copy, paste and cut is timed alone, and the
            // category switches and Clear happen between the timings. Paste goes into the category
            // at index 1 and cut comes from index 0.
            OrganizeSession session(store);
            session.ChooseLibrary(0);
            Clock::time_point start = Clock::now();
            session.Copy(all, ExistingCard::Skip);
            copies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            session.ChooseCategory(1);
            start = Clock::now();
            session.Paste(all, ExistingCard::Skip);
            pastes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            session.Clear();
            session.ChooseCategory(0);
            start = Clock::now();
            session.Cut(all, ExistingCard::Skip);
            cuts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            session.GiveUpCutCards();
        }
        // Median of each of the three series, as in Median.
        for (auto* times : {&copies, &pastes, &cuts}) {
            std::nth_element(times->begin(), times->begin() + 3, times->end());
        }
        copy = copies[3], paste = pastes[3], cut = cuts[3];
    }
    // Baseline: writing the same 20,000 cards to one file, for comparison with paste.
    const double write = Median({}, [&] { WriteCategoryFile(target, "空类别", cards); });
    std::printf(
        "organize tool, 20,000 cards: opened with its tree filled %.1f ms; copy all %.1f ms, paste all %.1f "
        "ms, cut all %.1f ms; writing that category alone %.1f ms\n",
        open, copy, paste, cut, write);

    reset();
    // The big file is opened so that the order dialog lists its 20,000 cards.
    store.OpenCategoryFile(big, HeaderCheck::Check);
    std::unique_ptr<OrderDialog> order;
    const double orderOpen =
        Median([&] { order.reset(); },
               [&] {
                   order = std::make_unique<OrderDialog>(OrderDialog::Mode::Cards, store, prompter, &frame);
                   order->show();
                   Settle();
               });
    // Taken from the dialog left by the last opening run.
    auto* list = Control<QListView>(*order, res::kOrderList);
    auto* top = Control<QPushButton>(*order, res::kOrderTop);
    // Row 19,999 is selected before each click. After the first run, the card moved to the top is
    // no longer last, so each later run moves whichever card is then at the end.
    const double moveTop = Median([&] { list->setCurrentIndex(list->model()->index(19999, 0)); },
                                  [&] {
                                      top->click();
                                      Settle();
                                  });
    const double ok = Median(
        [&] {
            store.OpenCategoryFile(big, HeaderCheck::Check);
            order = std::make_unique<OrderDialog>(OrderDialog::Mode::Cards, store, prompter, &frame);
            order->show();
            Settle();
            list = Control<QListView>(*order, res::kOrderList);
            list->setCurrentIndex(list->model()->index(19999, 0));
            Control<QPushButton>(*order, res::kOrderTop)->click();
        },
        [&] { order->accept(); });
    std::printf("order dialog, 20,000 cards: opened %.1f ms, the last card to the top %.1f ms, OK %.1f ms\n", orderOpen,
                moveTop, ok);
    // Destroys the dialog before the function returns, ahead of the frame and store it was built
    // on.
    order.reset();
}

// The recycle bin's window with a 20,000-card item the newest of a few: it opens as fast as a small bin does,
// the item's names and text read only when it is chosen, and only as much as a look needs.
void RecycleBin20000(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    RecycleBin bin(store.CategoryFolder());
    // Emptied first so the bin holds only the five one-card items made here.
    bin.Empty();
    for (int i = 0; i < 5; ++i) {
        CardTable one;
        one.Append({"卡片 " + std::to_string(i), std::string(300, 'x'), ""});
        bin.TrashCards(0, "小类别", one);
    }
    const double small = Median({}, [&] {
        RecycleBinDialog dialog(store, prompter, &frame);
        dialog.show();
        Settle();
    });
    // Added last, so the large item is the newest entry when the dialog opens.
    bin.TrashCards(0, "大类别", LargeCategory(20000));
    const double large = Median({}, [&] {
        RecycleBinDialog dialog(store, prompter, &frame);
        dialog.show();
        Settle();
    });
    std::printf(
        "ratio recycle bin opened with a 20,000-card item newest / with five small items: %.2f (%.1f ms / %.1f ms; "
        "goal under 100 ms)\n",
        large / small, large, small);
    // Emptied again so no 20,000-card item is left behind in the scratch folder.
    bin.Empty();
}

}  // namespace
}  // namespace quillet::bench

int main(int argc, char** argv) {
    using namespace quillet;
    QApplication app(argc, argv);
    const std::filesystem::path home = bench::ScratchFolder() / "tools";
    std::filesystem::create_directories(home);
    CardStore store(home);
    // The data folder must exist before Statistics2000 writes into store.CategoryFolder().
    store.EnsureDataFolder();
    AppSettings settings;
    settings.noSavedState = false;
    bench::SilentPrompter prompter;
    CMainFrame frame(store, prompter, settings);
    frame.show();
    // Lets the frame finish its first layout and paint before any timing.
    bench::Settle();
    // The order matters: Statistics2000 clears the data folder before Organize20000 writes its two
    // files.
    bench::Statistics2000(frame, store, prompter);
    bench::Organize20000(frame, store, prompter);
    bench::RecycleBin20000(frame, store, prompter);
    return 0;
}
