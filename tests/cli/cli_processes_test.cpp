// The real tool in real processes, from two environments at once: the data folder's lock is all they share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "store/card_record.h"
#include "store/card_store.h"
#include "support/test_folder.h"

extern char** environ;

namespace quillet {
namespace {

using test::TestFolder;

// One login's worth of environment: its own runtime folder and temporary folder.
struct Environment {
    // Start hands these to each child as XDG_RUNTIME_DIR and TMPDIR, so children from different
    // Environments share nothing but the home folder.
    TestFolder runtime;
    TestFolder temporary;
};

// pid is -1 until spawned, and input is the write end of the child's standard input pipe, -1 once
// closed.
struct Child {
    pid_t pid = -1;
    int input = -1;
};

// Starts the tool without waiting for it. The child's environment is replaced by exactly three
// variables, standard input comes from a pipe, and standard output and error go to /dev/null.
// Callers must close input and reap pid, as Finish does.
Child Start(const Environment& env, const std::filesystem::path& home, const std::vector<std::string>& args) {
    std::vector<std::string> words{QUILLET_CLI_PATH, "--home", home.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv and envp point into words and variables, which stay alive until posix_spawn has
    // returned.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + env.runtime.Path().string(),
                                       "TMPDIR=" + env.temporary.Path().string(), "LANG=C.UTF-8"};
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    int pipeFds[2];
    // O_CLOEXEC keeps both ends from leaking into children that other threads spawn at the same
    // time; a leaked write end would keep this child's stdin from ever reaching end of file. dup2
    // onto fd 0 clears the flag on the child's copy.
    EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Child child;
    EXPECT_EQ(::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    child.input = pipeFds[1];
    return child;
}

// Writes the input in one call, closes the pipe, then waits. The result is the exit code, or -1 if
// the child ended by a signal.
int Finish(Child child, std::string_view input = {}) {
    if (!input.empty()) {
        [[maybe_unused]] const ssize_t written = ::write(child.input, input.data(), input.size());
    }
    ::close(child.input);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const Environment& env, const std::filesystem::path& home, const std::vector<std::string>& args) {
    return Finish(Start(env, home, args));
}

// Lists a category's card names through a shell, one name per output line, with paths in single
// quotes. Only XDG_RUNTIME_DIR is overridden and the rest of the environment is inherited. A
// multiset keeps duplicates, so tests can count them.
std::multiset<std::string> CardsOnDisk(const Environment& env, const std::filesystem::path& home,
                                       const std::string& category = "shared") {
    std::string command = std::string(QUILLET_CLI_PATH) + " --home '" + home.string() + "' cards 0 " + category;
    command = "XDG_RUNTIME_DIR='" + env.runtime.Path().string() + "' " + command;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    EXPECT_EQ(::pclose(pipe), 0);
    std::multiset<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        names.insert(line);
    }
    return names;
}

class CliProcessesTest : public ::testing::Test {
protected:
    // Every test starts with category "shared" in library 0, made by the first environment; the
    // tests that open Qu_data/Qulan.001 directly treat it as that category's file.
    CliProcessesTest() { EXPECT_EQ(RunTool(first, home.Path(), {"new-category", "0", "shared"}), 0); }

    TestFolder home;
    Environment first;
    Environment second;
};

TEST_F(CliProcessesTest, writersFromTwoEnvironments_loseNothing) {
    std::vector<std::string> reported;
    std::mutex mutex;
    // Each thread makes 25 adds with its own prefix, so names never clash between threads, and a
    // name is reported only when its add exits with 0.
    auto writer = [&](const Environment& env, const std::string& prefix) {
        for (int i = 0; i < 25; ++i) {
            const std::string name = prefix + std::to_string(i);
            if (Finish(Start(env, home.Path(), {"add", "0", "shared", name}), "text") == 0) {
                std::lock_guard lock(mutex);
                reported.push_back(name);
            }
        }
    };
    std::thread a(writer, std::cref(first), "a");
    std::thread b(writer, std::cref(second), "b");
    a.join();
    b.join();
    EXPECT_EQ(reported.size(), 50u) << "writers wait for each other instead of failing";
    const std::multiset<std::string> onDisk = CardsOnDisk(first, home.Path());
    // Multiset equality rules out a lost card, a duplicated card and any card that was never
    // reported.
    EXPECT_EQ(onDisk, std::multiset<std::string>(reported.begin(), reported.end()));
}

TEST_F(CliProcessesTest, newCategoriesFromTwoEnvironments_getTwoFiles) {
    // Both commands are started before either is finished, so they overlap. Five rounds of two,
    // plus "shared", give 11 category files.
    for (int round = 0; round < 5; ++round) {
        const Child a = Start(first, home.Path(), {"new-category", "0", "a" + std::to_string(round)});
        const Child b = Start(second, home.Path(), {"new-category", "0", "b" + std::to_string(round)});
        EXPECT_EQ(Finish(a), 0);
        EXPECT_EQ(Finish(b), 0);
    }
    std::size_t categories = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home / "Qu_data")) {
        categories += entry.path().filename().string().starts_with("Qulan.");
    }
    EXPECT_EQ(categories, 11u);
}

// Writers killed at random moments: every success they reported is on disk, and nothing is there twice.
TEST_F(CliProcessesTest, killedWriters_loseAndDuplicateNothing) {
    std::vector<std::string> reported;
    std::mutex mutex;
    // The input is written and closed before the sleep, so the child can complete. It is then
    // killed after 0–5999 µs with a one-in-two chance.
    auto writer = [&](const Environment& env, const std::string& prefix, unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 40; ++i) {
            const std::string name = prefix + std::to_string(i);
            Child child = Start(env, home.Path(), {"add", "0", "shared", name});
            [[maybe_unused]] const ssize_t written = ::write(child.input, "text", 4);
            ::close(child.input);
            // Marked closed, because Finish is not used here.
            child.input = -1;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
            // A kill that lands after the child has exited but before it is reaped changes
            // nothing, and waitpid still reports the exit.
            if (random() % 2 == 0) {
                ::kill(child.pid, SIGKILL);
            }
            int status = 0;
            ::waitpid(child.pid, &status, 0);
            // Only a clean exit with 0 counts as reported; a child that the signal ended shows
            // WIFSIGNALED instead.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                std::lock_guard lock(mutex);
                reported.push_back(name);
            }
        }
    };
    std::thread a(writer, std::cref(first), "a", 1u);
    std::thread b(writer, std::cref(second), "b", 2u);
    a.join();
    b.join();

    EXPECT_EQ(RunTool(first, home.Path(), {"check"}), 0) << "no damaged file, nothing set aside";
    const std::multiset<std::string> onDisk = CardsOnDisk(second, home.Path());
    for (const std::string& name : onDisk) {
        EXPECT_EQ(onDisk.count(name), 1u) << name;
    }
    // Reported names must be there once, and unreported ones may be there too: a kill can land
    // after the add was written but before the exit.
    for (const std::string& name : reported) {
        EXPECT_EQ(onDisk.count(name), 1u) << "reported added but missing: " << name;
    }
    // At least one success keeps the test from passing without checking anything.
    EXPECT_GT(reported.size(), 0u);
}

// The program's saves (a writer that merges with what others wrote) killed at random moments while the tool adds
// cards to the same category: every add the tool reported and every save the writer reported is on disk once.
TEST_F(CliProcessesTest, programSavesKilledWhileTheToolAdds_loseNothing) {
    const std::filesystem::path file = home / "Qu_data" / "Qulan.001";
    std::vector<std::string> reported;
    std::mt19937 random(20261213);
    for (int round = 0; round < 12; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            ::close(pipeFds[0]);
            // The forked child drives CardStore directly. A true result from OpenCategoryFile or
            // WriteOpenCategory means failure, as the later ASSERT_FALSE calls also treat it, and
            // the child exits 1 or 2 then.
            CardStore store(home.Path());
            store.ChooseLibrary(0);
            // Opened once, as the program keeps a category open: each save merges with what the tool added.
            if (store.OpenCategoryFile(file, HeaderCheck::Check)) {
                ::_exit(1);
            }
            for (int save = 0; save < 1000; ++save) {
                CardTable cards = store.Cards();
                // Each save appends one card with a 300-byte text, named after the round and the
                // save index so it can be matched against the pipe.
                cards.Append({"p" + std::to_string(round) + "-" + std::to_string(save), std::string(300, 'p'), ""});
                if (store.WriteOpenCategory(store.Open().storedName, cards)) {
                    ::_exit(2);
                }
                // The index is sent only after the write has returned, so every index read back
                // belongs to a finished save.
                [[maybe_unused]] const ssize_t told = ::write(pipeFds[1], &save, sizeof save);
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        // While the program saves, the tool adds two cards to the same file from the first
        // environment.
        for (int add = 0; add < 2; ++add) {
            const std::string name = "t" + std::to_string(round) + "-" + std::to_string(add);
            if (Finish(Start(first, home.Path(), {"add", "0", "shared", name}), "text") == 0) {
                reported.push_back(name);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(program, SIGKILL);
        ::waitpid(program, nullptr, 0);
        // After the kill and reap, no write end remains open, so read drains every index sent and
        // then returns 0.
        for (int save = 0; ::read(pipeFds[0], &save, sizeof save) == sizeof save;) {
            reported.push_back("p" + std::to_string(round) + "-" + std::to_string(save));
        }
        ::close(pipeFds[0]);
    }
    EXPECT_EQ(RunTool(first, home.Path(), {"check"}), 0) << "no damaged file";
    const std::multiset<std::string> onDisk = CardsOnDisk(second, home.Path());
    for (const std::string& name : reported) {
        EXPECT_EQ(onDisk.count(name), 1u) << "reported written but not there once: " << name;
    }
    // Twelve rounds of two adds give at most 24 tool cards, so passing needs at least one reported
    // program save.
    EXPECT_GT(reported.size(), 24u);
}

// The tool adds a card the moment each save has given the lock back: the next save must still see that the file
// is no longer the one it wrote, and merge instead of writing over the tool's card.
TEST_F(CliProcessesTest, toolWritesRightAfterASave_theNextSaveKeepsItsCard) {
    CardStore store(home.Path());
    store.ChooseLibrary(0);
    ASSERT_FALSE(store.OpenCategoryFile(home / "Qu_data" / "Qulan.001", HeaderCheck::Check));
    std::vector<std::string> added;
    // The probe runs after each write has released the lock and adds a card from the second
    // environment. The next WriteOpenCategory then works from a table that lacks that card and
    // must merge it in.
    store.SetAfterWriteProbe([&] {
        const std::string name = "t" + std::to_string(added.size());
        if (Finish(Start(second, home.Path(), {"add", "0", "shared", name}), "text") == 0) {
            added.push_back(name);
        }
    });
    for (const std::string name : {"p0", "p1", "p2"}) {
        CardTable cards = store.Cards();
        cards.Append({name, "mine", ""});
        ASSERT_FALSE(store.WriteOpenCategory(store.Open().storedName, cards));
    }
    // Cleared before the assertions, so later writes through store no longer start the tool or
    // touch added.
    store.SetAfterWriteProbe({});
    ASSERT_EQ(added.size(), 3u);
    const std::multiset<std::string> onDisk = CardsOnDisk(first, home.Path());
    // Three saves call the probe three times, which gives t0–t2 beside the saves' p0–p2: six
    // names, each once.
    EXPECT_EQ(onDisk, (std::multiset<std::string>{"p0", "p1", "p2", "t0", "t1", "t2"}));
}

// The category files of a data folder, name and bytes.
std::map<std::string, std::string> CategoryFilesIn(const std::filesystem::path& home) {
    // Keyed by file name with the bytes as value, so comparing two maps compares every such file's
    // name and content.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(home / "Qu_data")) {
        const std::string name = entry.path().filename().string();
        // rfind(prefix, 0) == 0 tests whether the name starts with "Qu".
        if (name.rfind("Qu", 0) == 0 && name != ".~lock.Quillet#") {
            files[name] = test::ReadBytes(entry.path());
        }
    }
    return files;
}

// An import killed at random moments leaves every file whole, and running it again gives the state of one
// import that was never interrupted.
TEST_F(CliProcessesTest, killedImport_leavesWholeFiles_andARerunFinishesIt) {
    const TestFolder source;
    std::filesystem::create_directories(source / "Qu_data");
    // Writes category files Qulan.001 upward, each with cards card0… and 400-byte texts of one
    // letter picked by c % 26; for example c = 7 gives file "Qulan.007", category "cat7" and text
    // "hhh…".
    const auto seedStore = [](const std::filesystem::path& home, int categories, int cards) {
        std::filesystem::create_directories(home / "Qu_data");
        for (int c = 1; c <= categories; ++c) {
            std::vector<CardRecord> records;
            for (int i = 0; i < cards; ++i) {
                records.push_back({"card" + std::to_string(i), std::string(400, static_cast<char>('a' + c % 26)), ""});
            }
            char file[32];
            std::snprintf(file, sizeof file, "Qulan.%03d", c);
            test::WriteBytes(home / "Qu_data" / file, test::CategoryBytes("cat" + std::to_string(c), records));
        }
    };
    // The source holds 60 categories of 300 cards, and the backup is made from it.
    seedStore(source.Path(), 60, 300);
    const std::filesystem::path backup = home / "all.quo";
    ASSERT_EQ(RunTool(first, source.Path(), {"backup", backup.string()}), 0);

    // What one uninterrupted import gives: a third of the categories there already, with fewer cards.
    const auto prepare = [&](const std::filesystem::path& target) {
        std::filesystem::remove_all(target / "Qu_data");
        seedStore(target, 20, 100);
    };
    const TestFolder reference;
    prepare(reference.Path());
    // The length of the uninterrupted restore sets the window within which the kills below land.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunTool(first, reference.Path(), {"restore", backup.string()}), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    const std::map<std::string, std::string> expected = CategoryFilesIn(reference.Path());
    ASSERT_EQ(expected.size(), 60u);

    std::mt19937 random(7);
    const TestFolder target;
    int killed = 0;
    int interrupted = 0;  // rounds whose kill came in the middle of the import
    for (int round = 0; round < 12; ++round) {
        prepare(target.Path());
        Child child = Start(first, target.Path(), {"restore", backup.string()});
        ::close(child.input);
        // The delay is a random fraction, 0–99 %, of that length; if the restore took 200 ms and
        // random() % 100 is 37, the kill comes after 74 ms.
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(took) * (random() % 100) / 100;
        std::this_thread::sleep_for(delay);
        // kill also succeeds on a child that has exited but is not yet reaped, so this counts
        // signals sent; interrupted counts kills that really cut an import short.
        killed += ::kill(child.pid, SIGKILL) == 0;
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        EXPECT_EQ(RunTool(first, target.Path(), {"check"}), 0) << "round " << round << ": every file whole";
        // A folder that differs from the reference after the kill means the import was cut off
        // partway.
        interrupted += CategoryFilesIn(target.Path()) != expected;
        // The rerun must reach exactly the reference state, whatever the killed run left behind.
        EXPECT_EQ(RunTool(first, target.Path(), {"restore", backup.string()}), 0);
        EXPECT_EQ(CategoryFilesIn(target.Path()), expected) << "round " << round;
    }
    EXPECT_GT(killed, 0);
    EXPECT_GT(interrupted, 0);
}

// A move of many cards killed at random moments: each card is in its old or its new category, in both only until
// the same move runs again, which then finishes it without a duplicate.
TEST_F(CliProcessesTest, killedMove_losesNoCard_andARerunFinishesIt) {
    std::vector<CardRecord> cards;
    std::vector<std::string> args{"mv", "0", "shared"};
    for (int i = 0; i < 1000; ++i) {
        cards.push_back({"card" + std::to_string(i), std::string(300, 'x'), ""});
        args.push_back(cards.back().name);
    }
    args.insert(args.end(), {"0", "target"});
    // The expected names are the arguments without "mv 0 shared" at the front and "0 target" at
    // the end.
    const std::multiset<std::string> all(args.begin() + 3, args.end() - 2);
    // Both files are rewritten each round, so every round starts with all 1000 cards in "shared"
    // and an empty "target".
    const auto prepare = [&] {
        test::WriteBytes(home / "Qu_data" / "Qulan.001", test::CategoryBytes("shared", cards));
        test::WriteBytes(home / "Qu_data" / "Qulan.002", test::CategoryBytes("target", {}));
    };
    prepare();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunTool(first, home.Path(), args), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(CardsOnDisk(first, home.Path(), "target"), all);

    std::mt19937 random(11);
    int inBoth = 0;
    for (int round = 0; round < 30; ++round) {
        prepare();
        Child child = Start(first, home.Path(), args);
        ::close(child.input);
        // Delays run up to 109 % of the measured length, so some kills come after the move has
        // finished.
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(took) * (random() % 110) /
                                    100);
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
        const std::multiset<std::string> source = CardsOnDisk(first, home.Path(), "shared");
        const std::multiset<std::string> target = CardsOnDisk(first, home.Path(), "target");
        // A category holds either all the moved cards or none of them; a half-moved set fails the
        // round.
        ASSERT_TRUE(source.empty() || source == all) << "round " << round;
        ASSERT_TRUE(target.empty() || target == all) << "round " << round;
        ASSERT_FALSE(source.empty() && target.empty()) << "round " << round;
        // Cards still in the source mean the move must be run again; inBoth counts the rounds in
        // which the cards were in both categories at once.
        if (!source.empty()) {
            inBoth += !target.empty();
            EXPECT_EQ(RunTool(first, home.Path(), args), 0) << "round " << round;
        }
        EXPECT_TRUE(CardsOnDisk(first, home.Path(), "shared").empty()) << "round " << round;
        EXPECT_EQ(CardsOnDisk(first, home.Path(), "target"), all) << "round " << round;
    }
    EXPECT_EQ(RunTool(first, home.Path(), {"check"}), 0);
    // The count goes into the test report instead of being asserted, since it depends on timing.
    RecordProperty("roundsLeftInBoth", inBoth);
}

TEST_F(CliProcessesTest, journalCarriedOverFromAnotherFolder_isReportedAndLeftAlone) {
    test::WriteBytes(home / "Qu_data" / "Qulan.002", test::CategoryBytes("live", {{"card", "text", ""}}));
    // Quillet.rnm is written by hand with content that names Qulan.002. check must report it with
    // status 1 and leave both category files as they were.
    test::WriteBytes(home / "Qu_data" / "Quillet.rnm", "QuilletRenumber 2\ncopying\n0\nQulan.002\t34\t99\n");
    const std::string live = test::ReadBytes(home / "Qu_data" / "Qulan.001");
    EXPECT_EQ(RunTool(second, home.Path(), {"check"}), 1);
    EXPECT_EQ(test::ReadBytes(home / "Qu_data" / "Qulan.001"), live);
    EXPECT_EQ(test::ReadBytes(home / "Qu_data" / "Qulan.002"), test::CategoryBytes("live", {{"card", "text", ""}}));
}

}  // namespace
}  // namespace quillet
