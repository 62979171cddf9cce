#include "store/card_history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <thread>

#include "store/backup_file.h"
#include "store/backup_import.h"
#include "store/card_store.h"
#include "store/category_file.h"
#include "store/version_restore.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::WriteBytes;

std::vector<std::string> Texts(const std::vector<CardVersion>& versions) {
    std::vector<std::string> texts;
    for (const CardVersion& version : versions) {
        texts.push_back(version.card.name + ":" + version.card.content);
    }
    return texts;
}

class CardHistoryTest : public ::testing::Test {
protected:
    CardHistoryTest() : store(home.Path()), history(store.CategoryFolder()) {
        store.EnsureDataFolder();
        store.ChooseLibrary(0);
        file = store.CategoryFolder() / "Qulan.001";
        WriteBytes(file, CategoryBytes("cat", {{"a", "one", ""}, {"b", "bee", ""}}));
        EXPECT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
    }

    std::vector<std::string> VersionsOf(const std::string& category, const std::string& card) {
        const CardRecord* current = nullptr;
        CardRecord now;
        if (store.Open().storedName == category && store.Cards().FindFirst(card) < store.Cards().Size()) {
            now = store.Cards().At(store.Cards().FindFirst(card));
            current = &now;
        }
        return Texts(history.Versions(0, category, card, current));
    }

    test::TestFolder home;
    CardStore store;
    CardHistory history;
    std::filesystem::path file;
};

// Every writer that replaces a card keeps what it replaced, with what made the change.
TEST_F(CardHistoryTest, everyWriterThatReplacesACard_keepsTheOldOneFirst) {
    struct Case {
        const char* writer;
        std::function<void()> write;
        const char* card;
        VersionSource source;
        const char* kept;
    };
    const auto other = [this](std::vector<CardRecord> cards) {
        WriteBytes(file, CategoryBytes("cat", cards));  // another program's write, seen as such
    };
    const Case cases[] = {
        {"editor save", [&] { ASSERT_FALSE(store.WriteCardText("a", "two")); }, "a", VersionSource::Edit, "a:one"},
        {"rename",
         [&] {
             CardTable cards = store.Cards();
             cards.Replace(0, {"A", "two", ""});
             ASSERT_FALSE(store.WriteOpenCategory("cat", cards, VersionSource::Rename));
         },
         "A", VersionSource::Rename, "a:two"},
        {"merge with another writer",
         [&] {
             other({{"A", "two", ""}, {"b", "theirs", ""}});
             CardTable cards = store.Cards();
             cards.Replace(0, {"A", "ours", ""});
             ASSERT_FALSE(store.WriteOpenCategory("cat", cards));
         },
         "A", VersionSource::Merge, "A:two"},
        {"import with overwrite",
         [&] {
             const std::filesystem::path other = home / "other" / "Qu_data";
             std::filesystem::create_directories(other);
             WriteBytes(other / "Qulan.001", CategoryBytes("cat", {{"A", "imported", ""}}));
             ASSERT_FALSE(ExportBackup(other, home / "in.quo").error);
             ImportOptions options;
             options.overwrite = true;
             ASSERT_FALSE(
                 ImportBackup(store.CategoryFolder(), home / "in.quo", options, [](const std::string&) {}).error);
             ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
         },
         "A", VersionSource::Import, "A:ours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        c.write();
        const CardRecord current = store.Cards().At(store.Cards().FindFirst(c.card));
        const std::vector<CardVersion> versions = history.Versions(0, "cat", c.card, &current);
        ASSERT_FALSE(versions.empty());
        EXPECT_EQ(Texts({versions.front()}).front(), c.kept);
        EXPECT_EQ(versions.front().source, c.source);
    }
    // The renamed card's list goes on under its old name.
    EXPECT_EQ(VersionsOf("cat", "A"), (std::vector<std::string>{"A:ours", "A:two", "a:two", "a:one"}));
    EXPECT_TRUE(VersionsOf("cat", "b").empty()) << "another program's change is no version of ours";
}

// Two computers kept versions of one card while apart: the sync tool keeps one file and a conflict copy of the
// other. United, every version of both is listed once, in time order, each with an id of its own.
TEST_F(CardHistoryTest, aSyncCopyOfAHistoryFile_isUnitedWithIt_eachVersionOnce) {
    const auto keep = [](const CardHistory& into, const char* text, std::int64_t at) {
        CardVersion version;
        version.savedAt = at;
        version.categoryName = "cat";
        version.cardName = "a";
        version.card = {"a", text, ""};
        ASSERT_FALSE(into.Keep(version));
    };
    keep(history, "shared", 1000);
    const std::filesystem::path own = history.Folder() / (HistoryKey(0, "cat", "a") + ".qv");
    test::TestFolder elsewhere;
    const CardHistory other(elsewhere.Path());
    std::filesystem::create_directories(other.Folder());
    std::filesystem::copy_file(own, other.Folder() / own.filename());
    keep(history, "here", 3000);
    keep(other, "there 1", 2000);
    keep(other, "there 2", 4000);
    const std::filesystem::path copy =
        history.Folder() / (HistoryKey(0, "cat", "a") + ".sync-conflict-20261214-101010-ABCDEFG.qv");
    std::filesystem::rename(other.Folder() / own.filename(), copy);
    EXPECT_EQ(history.SyncCopies(), std::vector<std::filesystem::path>{copy});

    std::size_t united = 0;
    ASSERT_FALSE(history.UniteSyncCopies(&united));
    EXPECT_EQ(united, 1u);
    EXPECT_FALSE(std::filesystem::exists(copy));
    const std::vector<CardVersion> versions = history.Versions(0, "cat", "a", nullptr);
    EXPECT_EQ(Texts(versions), (std::vector<std::string>{"a:there 2", "a:here", "a:there 1", "a:shared"}));
    std::set<std::string> ids;
    for (const CardVersion& version : versions) {
        ids.insert(version.id);
        ASSERT_TRUE(history.Find(version.id)) << version.id;
        EXPECT_EQ(history.Find(version.id)->card.content, version.card.content);
    }
    EXPECT_EQ(ids.size(), 4u);
    ASSERT_FALSE(history.UniteSyncCopies(&united));
    EXPECT_EQ(united, 0u);
    keep(history, "next", 5000);  // appends go on after the united records
    EXPECT_EQ(history.Versions(0, "cat", "a", nullptr).size(), 5u);
}

TEST_F(CardHistoryTest, renamedCategory_keepsItsOldName_andItsCardsTheirVersions) {
    ASSERT_FALSE(store.WriteCardText("a", "two"));
    ASSERT_FALSE(store.WriteOpenCategory("renamed", store.Cards(), VersionSource::Rename));
    ASSERT_FALSE(store.WriteCardText("a", "three"));

    EXPECT_EQ(VersionsOf("renamed", "a"), (std::vector<std::string>{"a:two", "a:one"}));
    const std::vector<CardVersion> names = history.Versions(0, "renamed", "", nullptr);
    EXPECT_TRUE(names.empty()) << "a category's own name is no card's version";
    StoreError error;
    bool found = false;
    for (int sequence = 1; sequence < 3 && !found; ++sequence) {
        const auto own = history.Find(CategoryHistoryKey(0, "renamed") + "-" + std::to_string(sequence), &error);
        found = own && own->ofCategory && own->card.name == "cat";
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(error);
}

TEST_F(CardHistoryTest, unchangedCardsAndReorders_keepNothing) {
    const CardTable& cards = store.Cards();
    ASSERT_FALSE(store.WriteOpenCategory("cat", cards.Reordered({1, 0})));
    ASSERT_FALSE(store.WriteCardText("a", "one"));
    EXPECT_FALSE(std::filesystem::exists(history.Folder()) && !std::filesystem::is_empty(history.Folder()));
}

TEST_F(CardHistoryTest, restore_savesTheVersion_andCanItselfBeUndone) {
    ASSERT_FALSE(store.WriteCardText("a", "two"));
    ASSERT_FALSE(store.WriteCardText("a", "three"));
    const CardPlace place{0, "cat", "a"};
    CardRecord current = store.Cards().At(0);
    const std::vector<CardVersion> before = history.Versions(0, "cat", "a", &current);
    ASSERT_EQ(Texts(before), (std::vector<std::string>{"a:two", "a:one"}));

    ASSERT_FALSE(RestoreVersion(store, place, before.back()));
    EXPECT_EQ(store.Cards().At(0).content, "one");
    current = store.Cards().At(0);
    const std::vector<CardVersion> after = history.Versions(0, "cat", "a", &current);
    ASSERT_EQ(Texts(after), (std::vector<std::string>{"a:three", "a:two", "a:one"}));
    EXPECT_EQ(after.front().source, VersionSource::Restore);

    // Undone from a store that has another category open: straight into the file.
    store.CloseCategory();
    ASSERT_FALSE(RestoreVersion(store, place, after.front()));
    ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
    EXPECT_EQ(store.Cards().At(0).content, "three");

    EXPECT_EQ(RestoreVersion(store, {0, "cat", "gone"}, after.front()).kind, StoreErrorKind::Refused);
}

TEST_F(CardHistoryTest, expire_keepsEveryRecentVersion_oneADayForAYear_andStaysWithinItsSize) {
    using namespace std::chrono;
    // Noon UTC yesterday: the versions below fall on the days they name whatever the clock says.
    const auto now = floor<days>(system_clock::now()) - hours(12);
    const auto at = [&](hours ago) { return duration_cast<milliseconds>((now - ago).time_since_epoch()).count(); };
    const auto keep = [&](const std::string& card, hours ago, const std::string& text) {
        CardVersion version;
        version.savedAt = at(ago);
        version.categoryName = "cat";
        version.cardName = card;
        version.card = {card, text, ""};
        ASSERT_FALSE(history.Keep(version));
    };
    // Added oldest first, as they happen.
    keep("a", hours(24 * 400), "too old");
    keep("a", hours(24 * 100 + 5), "day 100 early");
    keep("a", hours(24 * 100 + 1), "day 100 late");
    keep("a", hours(24 * 40), "day 40");
    keep("a", hours(24 * 2), "recent 1");
    keep("a", hours(24 * 2 - 1), "recent 2");
    keep("b", hours(1), "b now");

    ASSERT_FALSE(history.Expire(now));
    std::vector<std::string> kept = Texts(history.Versions(0, "cat", "a", nullptr));
    // Day 100's two versions fall on one day: the later one stays.
    EXPECT_EQ(kept.front(), "a:recent 2");
    EXPECT_EQ(kept[1], "a:recent 1");
    EXPECT_EQ(kept[2], "a:day 40");
    EXPECT_EQ(kept[3], "a:day 100 late");
    EXPECT_EQ(kept.size(), 4U);

    // Over the size: the oldest go first, across cards.
    HistoryLimits small;
    small.largestSize = history.Usage().bytes - 1;
    ASSERT_FALSE(history.Expire(now + hours(1), small));
    kept = Texts(history.Versions(0, "cat", "a", nullptr));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "a:day 100 late"), 0);
    EXPECT_EQ(kept.front(), "a:recent 2");
    EXPECT_LE(history.Usage().bytes, small.largestSize);
    EXPECT_EQ(Texts(history.Versions(0, "cat", "b", nullptr)), std::vector<std::string>{"b:b now"});
}

// The clean-up rewrites a file while saves append to it (the program runs it beside its windows): no version
// it should keep is lost.
TEST_F(CardHistoryTest, cleanUpWhileSavesAppend_losesNothingItShouldKeep) {
    using namespace std::chrono;
    HistoryLimits limits;
    limits.keepEvery = hours(24 * 365 * 10);
    limits.keepDaily = hours(24 * 365 * 20);
    const std::int64_t ancient = CardHistory::NowMs() - 30LL * 365 * 24 * 3600 * 1000;
    constexpr int kKept = 300;
    std::thread saves([&] {
        for (int i = 0; i < kKept; ++i) {
            std::vector<CardVersion> versions(2);
            for (CardVersion& version : versions) {
                version.categoryName = "cat";
                version.cardName = "a";
            }
            versions[0].savedAt = ancient + i;  // one the clean-up removes, so that it rewrites the file
            versions[0].card = {"a", "ancient", ""};
            versions[1].card = {"a", "kept " + std::to_string(i), ""};
            ASSERT_FALSE(history.KeepAll(versions));
        }
    });
    for (int round = 1; round < 200; ++round) {
        ASSERT_FALSE(history.Expire(system_clock::now() + hours(25 * round), limits));
    }
    saves.join();
    ASSERT_FALSE(history.Expire(system_clock::now() + hours(25 * 200), limits));
    const std::vector<std::string> kept = Texts(history.Versions(0, "cat", "a", nullptr));
    ASSERT_EQ(kept.size(), std::size_t{kKept});
    for (int i = 0; i < kKept; ++i) {
        EXPECT_EQ(kept[static_cast<std::size_t>(kKept - 1 - i)], "a:kept " + std::to_string(i));
    }
}

TEST_F(CardHistoryTest, damagedHistory_isReported_andNeverStopsACardBeingSaved) {
    ASSERT_FALSE(store.WriteCardText("a", "two"));
    ASSERT_FALSE(store.WriteCardText("a", "three"));
    const std::filesystem::path versions = history.Folder() / (HistoryKey(0, "cat", "a") + ".qv");
    std::string bytes = test::ReadBytes(versions);
    bytes[bytes.size() - 3] ^= 0x55;  // inside the second version's text
    WriteBytes(versions, bytes);

    StoreError error;
    CardRecord current = store.Cards().At(0);
    EXPECT_EQ(Texts(history.Versions(0, "cat", "a", &current, &error)), std::vector<std::string>{"a:one"});
    EXPECT_EQ(error.kind, StoreErrorKind::Damaged);
    EXPECT_NE(error.Message().find("历史版本文件已损坏"), std::string::npos);

    // The history goes on; the damaged version stays as it was, and is reported again.
    ASSERT_FALSE(store.WriteCardText("a", "four"));
    EXPECT_EQ(store.Cards().At(0).content, "four");
    current = store.Cards().At(0);
    error = {};
    EXPECT_EQ(Texts(history.Versions(0, "cat", "a", &current, &error)), (std::vector<std::string>{"a:three", "a:one"}));
    EXPECT_EQ(error.kind, StoreErrorKind::Damaged);

    const auto setAside = [&] {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(history.Folder())) {
            files += entry.path().string().ends_with(".damaged") ? 1 : 0;
        }
        return files;
    };
    // Garbage where a history file should be is set aside, never written into.
    WriteBytes(history.Folder() / (HistoryKey(0, "cat", "b") + ".qv"), "garbage that is no history");
    ASSERT_FALSE(store.WriteCardText("b", "b2"));
    EXPECT_EQ(Texts(history.Versions(0, "cat", "b", nullptr)), std::vector<std::string>{"b:bee"});
    EXPECT_EQ(setAside(), 1);
    // A cut-off end: its bytes kept aside, the next version after the last whole one.
    const std::string whole = test::ReadBytes(versions);
    WriteBytes(versions, whole + whole.substr(20, 30));
    ASSERT_FALSE(store.WriteCardText("a", "five"));
    current = store.Cards().At(0);
    EXPECT_EQ(Texts(history.Versions(0, "cat", "a", &current)),
              (std::vector<std::string>{"a:four", "a:three", "a:one"}));
    EXPECT_EQ(setAside(), 2);
}

// A damaged last record can carry any number: the next version's id must still be unlike every other.
TEST_F(CardHistoryTest, damagedLastRecord_nextVersionGetsAnIdOfItsOwn) {
    for (const char* text : {"two", "three", "four"}) {
        ASSERT_FALSE(store.WriteCardText("a", text));
    }
    const std::filesystem::path versions = history.Folder() / (HistoryKey(0, "cat", "a") + ".qv");
    std::string bytes = test::ReadBytes(versions);
    std::size_t last = std::string_view("QuilletHistory1\n").size();
    for (int record = 0; record < 2; ++record) {
        last += 8 + static_cast<unsigned char>(bytes[last]) + 256u * static_cast<unsigned char>(bytes[last + 1]);
    }
    bytes[last + 8] = 1;  // the third record ("three") now says it is the first
    WriteBytes(versions, bytes);

    ASSERT_FALSE(store.WriteCardText("a", "five"));
    const std::vector<CardVersion> listed = history.Versions(0, "cat", "a", nullptr);
    EXPECT_EQ(Texts(listed), (std::vector<std::string>{"a:four", "a:two", "a:one"}));
    for (const CardVersion& version : listed) {
        const std::optional<CardVersion> found = history.Find(version.id);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->card.content, version.card.content) << version.id;
    }
}

// What may stand where a card's history file should be: a pipe, a folder, a link to another card's history, a
// gigabyte of nothing, a record claiming a gigabyte. Listing says what is wrong without hanging or taking the
// gigabyte, the clean-up passes it by, and the card is still saved, its history starting anew beside it.
TEST_F(CardHistoryTest, historyFilesThatAreNoFilesOrHuge_neitherHangNorStopASave) {
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const std::string magic = "QuilletHistory1\n";
    ASSERT_FALSE(store.WriteCardText("b", "b2"));  // b has a history of its own
    const std::filesystem::path own = history.Folder() / (HistoryKey(0, "cat", "a") + ".qv");
    const std::filesystem::path other = history.Folder() / (HistoryKey(0, "cat", "b") + ".qv");
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0); }},
        {"a folder", [&] { std::filesystem::create_directories(own / "inside"); }},
        {"a link to another card's history", [&] { std::filesystem::create_symlink(other, own); }},
        {"a gigabyte of nothing", [&] { test::WriteSparse(own, magic, kGiB); }},
        {"a record claiming a gigabyte",
         [&] { test::WriteSparse(own, magic + test::Int32(0x3FFF0000) + std::string(20, '\1'), kGiB + 4096); }},
    };
    const auto cleanUp = [&](const HistoryLimits& limits) {
        std::filesystem::remove(history.Folder() / "expired");  // so that it looks again
        return !history.Expire(std::chrono::system_clock::now(), limits);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(store.WriteCardText("b", std::string("b for ") + c.what));
        const std::string otherBefore = test::ReadBytes(other);
        c.make();
        EXPECT_EQ(test::RunWithAddressSpace(kGiB,
                                            [&] {
                                                ::alarm(60);  // a hang fails the test instead of holding it
                                                StoreError error;
                                                const bool listed =
                                                    history.Versions(0, "cat", "a", nullptr, &error).empty() && error;
                                                return listed && cleanUp({}) ? 0 : 1;
                                            }),
                  0);
        ASSERT_FALSE(store.WriteCardText("a", std::string("after ") + c.what));
        StoreError error;
        EXPECT_EQ(history.Versions(0, "cat", "a", &store.Cards().At(0), &error).size(), 1u);
        EXPECT_FALSE(error) << error.Message();
        EXPECT_EQ(test::ReadBytes(other), otherBefore) << "the other card's history is untouched";

        // The clean-up that rewrites every file, at the program's exit say, passes it by too.
        std::filesystem::remove_all(own);
        c.make();
        HistoryLimits tiny;
        tiny.largestSize = 1;
        EXPECT_EQ(test::RunWithAddressSpace(kGiB,
                                            [&] {
                                                ::alarm(60);
                                                cleanUp(tiny);
                                                return 0;
                                            }),
                  0);
        std::filesystem::remove_all(own);
        for (const auto& entry : std::filesystem::directory_iterator(history.Folder())) {
            if (entry.path().string().ends_with(".damaged")) {
                std::filesystem::remove_all(entry.path());
            }
        }
    }
}

// Damage is said as it is: how many versions were read, how many could not be, and an end cut off.
TEST_F(CardHistoryTest, damage_isReportedAsItIs) {
    for (const char* text : {"two", "three", "four"}) {
        ASSERT_FALSE(store.WriteCardText("a", text));
    }
    const std::filesystem::path versions = history.Folder() / (HistoryKey(0, "cat", "a") + ".qv");
    const std::string whole = test::ReadBytes(versions);
    std::vector<std::size_t> starts{std::string_view("QuilletHistory1\n").size()};
    while (starts.back() < whole.size()) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(whole[at]); };
        starts.push_back(starts.back() + 8 + byte(starts.back()) + 256u * byte(starts.back() + 1));
    }
    ASSERT_EQ(starts.size(), 4u);
    std::string badSecond = whole;
    badSecond[starts[1] + 30] ^= 0x55;
    const std::string cutInside = whole.substr(0, starts[1] + 10) + whole.substr(starts[2]);
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> listed;
        const char* said;
    } cases[] = {
        {"a bad second record", badSecond, {"a:three", "a:one"}, "读出了 2 个版本，另有 1 个版本读不出"},
        {"bytes gone inside the second record", cutInside, {"a:one"}, "文件的末尾不完整"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(versions, c.bytes);
        StoreError error;
        EXPECT_EQ(Texts(history.Versions(0, "cat", "a", nullptr, &error)), c.listed);
        EXPECT_EQ(error.kind, StoreErrorKind::Damaged);
        EXPECT_NE(error.Message().find(c.said), std::string::npos) << error.Message();
    }
}

// A writer killed at any moment leaves each text that was the card's, and only those, as a version: never a
// version whose change was not written, never a change whose version is missing.
TEST_F(CardHistoryTest, killedSaves_neverLeaveAVersionWithoutItsChange_norAChangeWithoutItsVersion) {
    CardTable big;
    big.Append({"a", "text 0", ""});
    for (int i = 0; i < 3000; ++i) {
        big.Append({"filler " + std::to_string(i), std::string(300, 'x'), ""});
    }
    ASSERT_FALSE(WriteCategoryFile(file, "cat", big));
    ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
    history = CardHistory(store.CategoryFolder());

    // How long a save takes here, so that the kills fall inside saves.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_FALSE(store.WriteCardText("a", "text 1"));
    const auto oneSave = std::chrono::steady_clock::now() - start;
    std::vector<std::string> wereCurrent{"a:text 0", "a:text 1"};

    std::mt19937 random(20261213);
    int next = 2;
    for (int round = 0; round < 40; ++round) {
        const int first = next;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            CardStore writer(home.Path());
            writer.ChooseLibrary(0);
            if (writer.OpenCategoryFile(file, HeaderCheck::Check)) {
                ::_exit(1);
            }
            ::close(ready[1]);  // saving from now on
            for (int i = first;; ++i) {
                writer.WriteCardText("a", "text " + std::to_string(i));
            }
        }
        // The kill falls among the saves, however long the child took to start on a loaded machine.
        ::close(ready[1]);
        char none = 0;
        ASSERT_EQ(::read(ready[0], &none, 1), 0);
        ::close(ready[0]);
        const auto wait = std::uniform_int_distribution<long>(0, 4 * oneSave / std::chrono::microseconds(1))(random);
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
        const CardRecord current = store.Cards().At(0);
        const int reached = std::stoi(current.content.substr(5));
        for (int i = first; i <= reached; ++i) {
            wereCurrent.push_back("a:text " + std::to_string(i));
        }
        next = std::max(first, reached + 1);
        std::vector<std::string> expected(wereCurrent.rbegin() + 1, wereCurrent.rend());
        ASSERT_EQ(Texts(history.Versions(0, "cat", "a", &current)), expected) << "round " << round;
    }
    EXPECT_GT(wereCurrent.size(), 10u) << "the kills should have let some saves through";
}

}  // namespace
}  // namespace quillet
