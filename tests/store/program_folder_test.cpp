/*
 * Checks where the program keeps its data and its own files, and how data is moved out of a build
 * tree. DefaultProgramFolder is driven by the executable's folder and by XDG_DATA_HOME and HOME,
 * which ScopedVariable sets or removes for each case. FindProgramFile and IsBuildTree are checked
 * against a made-up install tree and a build tree marked by a CMakeCache.txt. MoveProgramData is
 * stopped through its step callback at each named step and then run again, and must leave every
 * file whole in exactly one place; a file it cannot read is tried in a run without privileges.
 */
#include "store/program_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stdexcept>

#include "store/folder_move.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::ReadBytes;
using test::TestFolder;
using test::WriteBytes;

// Sets an environment variable for the scope, or removes it; the old value comes back at the end.
class ScopedVariable final {
public:
    // The old value is read before anything is set, so the destructor can put back exactly what
    // was there, including nothing.
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        // An empty optional removes the variable, which is how a case says "unset".
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // A variable that had no value before is removed again rather than left set to the test's
    // value.
    ~ScopedVariable() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Each case sets both variables and expects one folder; "/h" is a home that the earlier rules make
// unreachable.
TEST(ProgramFolder, dataFolderRule_portableFirstThenPerUser_andNothingMadeBesideTheProgram) {
    const TestFolder root;
    const std::filesystem::path portable = root / "portable";
    const std::filesystem::path plain = root / "plain";
    std::filesystem::create_directories(portable / "Qu_data");
    std::filesystem::create_directories(plain);
    // A plain file where a folder would go gives a per-user path that can never be made.
    WriteBytes(root / "a-file", "x");
    struct Case {
        const char* what;
        std::filesystem::path executable;
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> home;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"a Qu_data beside the program is used", portable, (root / "xdg").string(), "/h", portable},
        {"else XDG_DATA_HOME", plain, (root / "xdg").string(), "/h", root / "xdg" / "Quillet"},
        {"else the home's .local/share", plain, std::nullopt, (root / "home").string(),
         root / "home" / ".local" / "share" / "Quillet"},
        {"a relative XDG_DATA_HOME counts as unset", plain, "relative", (root / "home").string(),
         root / "home" / ".local" / "share" / "Quillet"},
        {"a per-user folder that cannot be made is still the place (its writes say why they fail)", plain,
         (root / "a-file").string(), "/h", root / "a-file" / "Quillet"},
        {"nowhere else: beside the program", plain, std::nullopt, std::nullopt, plain},
    };
    // ScopedVariable objects are made inside the loop, so each case starts from the variables as
    // they were before the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        const ScopedVariable home("HOME", c.home);
        EXPECT_EQ(DefaultProgramFolder(c.executable), c.expected);
        // Holds for every case, the last one included, where the plain folder itself is returned.
        EXPECT_FALSE(std::filesystem::exists(plain / "Qu_data"));
    }
}

// A build is recognised by CMakeCache.txt one level above the executable's bin; an install looks
// in ../share/quillet beside bin.
TEST(ProgramFolder, programFiles_comeFromTheInstallOrBesideABuildsExecutable) {
    const TestFolder root;
    const std::filesystem::path installed = root / "usr" / "bin";
    const std::filesystem::path build = root / "build" / "bin";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(build);
    std::filesystem::create_directories(root / "usr" / "share" / "quillet");
    WriteBytes(root / "usr" / "share" / "quillet" / "Quillet.tip", "tip");
    WriteBytes(build / "Quillet.tip", "tip");
    WriteBytes(root / "build" / "CMakeCache.txt", "");
    EXPECT_EQ(FindProgramFile("Quillet.tip", installed), root / "usr" / "share" / "quillet" / "Quillet.tip");
    EXPECT_EQ(FindProgramFile("Quillet.tip", build), build / "Quillet.tip");
    // A file found nowhere still yields the installed path, so an error can name where it was
    // expected.
    EXPECT_EQ(FindProgramFile("Quillet.html", installed), root / "usr" / "share" / "quillet" / "Quillet.html")
        << "missing: the installed place, for the message";
    EXPECT_TRUE(IsBuildTree(build));
    EXPECT_FALSE(IsBuildTree(installed));
}

// A move interrupted at every step loses nothing, and the next move finishes it.
TEST(ProgramFolder, moveOutOfTheBuildTree_interruptedAtEveryStep_losesNothing) {
    // A type of its own, so the catch below takes only the planned stop and lets any other failure
    // through.
    struct Interrupted : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // The empty name matches no step, so that pass runs the move to its end without being stopped.
    for (const char* stop : {"copy", "check", "rename", "remove", ""}) {
        SCOPED_TRACE(stop);
        const TestFolder from;
        const TestFolder to;
        std::filesystem::create_directories(from / "Qu_data" / "Quillet.trash");
        WriteBytes(from / "Qu_data" / "Qulan.001", "category");
        WriteBytes(from / "Qu_data" / "Quillet.trash" / "1-0001.Qulan.001", "deleted");
        WriteBytes(from / "Qu_data" / ".~lock.Quillet#", "holder");
        WriteBytes(from / "Quillet.tmp", "settings");
        try {
            // A false return means the move reported no error; the callback throws when it is
            // called with the chosen step.
            EXPECT_FALSE(MoveProgramData(from.Path(), to.Path(), "Quillet.tmp", [stop](std::string_view step) {
                if (step == stop) {
                    throw Interrupted(stop);
                }
            }));
        } catch (const Interrupted&) {
        }
        // Every card is in a Qu_data, whole: the old one or the new one.
        const bool moved = std::filesystem::exists(to / "Qu_data");
        // Whichever folder still holds Qu_data is the one the program would use after this stop.
        const std::filesystem::path inUse = std::filesystem::exists(from / "Qu_data") ? from.Path() : to.Path();
        EXPECT_EQ(ReadBytes(inUse / "Qu_data" / "Qulan.001"), "category");
        EXPECT_EQ(ReadBytes(inUse / "Qu_data" / "Quillet.trash" / "1-0001.Qulan.001"), "deleted");
        // The new Qu_data exists only once the rename has happened, that is when stopped at
        // "remove" or not stopped at all.
        EXPECT_EQ(moved, std::string_view(stop) == "remove" || !*stop);

        // The second run, with no callback, must finish the interrupted move from wherever it
        // stopped.
        if (*stop) {
            EXPECT_FALSE(MoveProgramData(from.Path(), to.Path(), "Quillet.tmp"));
        }
        EXPECT_FALSE(std::filesystem::exists(from / "Qu_data"));
        EXPECT_FALSE(std::filesystem::exists(from / "Quillet.tmp"));
        EXPECT_EQ(ReadBytes(to / "Qu_data" / "Qulan.001"), "category");
        EXPECT_EQ(ReadBytes(to / "Qu_data" / "Quillet.trash" / "1-0001.Qulan.001"), "deleted");
        EXPECT_EQ(ReadBytes(to / "Quillet.tmp"), "settings");
        // The lock file is left behind, so the moved folder does not appear held by a writer.
        EXPECT_FALSE(std::filesystem::exists(to / "Qu_data" / ".~lock.Quillet#")) << "a writer's lock stays behind";
    }
    // Data of its own at the target is never mixed with or written over.
    const TestFolder from;
    const TestFolder to;
    std::filesystem::create_directories(from / "Qu_data");
    std::filesystem::create_directories(to / "Qu_data");
    WriteBytes(from / "Qu_data" / "Qulan.001", "mine");
    WriteBytes(to / "Qu_data" / "Qulan.001", "other");
    // A true return reports that the move was refused because the target already has data.
    EXPECT_TRUE(MoveProgramData(from.Path(), to.Path(), "Quillet.tmp"));
    EXPECT_EQ(ReadBytes(from / "Qu_data" / "Qulan.001"), "mine");
    EXPECT_EQ(ReadBytes(to / "Qu_data" / "Qulan.001"), "other");
}

// A file that cannot be read stops the move before anything is removed: it would have been copied as empty.
TEST(ProgramFolder, moveOutOfTheBuildTree_aFileItCannotRead_leavesTheOldFolderWhole) {
    // One unreadable file at a time: a category, an item in the trash, and the settings file.
    for (const char* unreadable : {"Qu_data/Qulan.002", "Qu_data/Quillet.trash/1-0001.Qulan.001", "Quillet.tmp"}) {
        SCOPED_TRACE(unreadable);
        const TestFolder from;
        const TestFolder to;
        std::filesystem::create_directories(from / "Qu_data" / "Quillet.trash");
        WriteBytes(from / "Qu_data" / "Qulan.001", "category");
        WriteBytes(from / "Qu_data" / "Qulan.002", "three cards");
        WriteBytes(from / "Qu_data" / "Quillet.trash" / "1-0001.Qulan.001", "deleted");
        WriteBytes(from / "Quillet.tmp", "settings");
        std::filesystem::permissions(from / unreadable, std::filesystem::perms::none);
        // Run without privileges because a root process would read the file whatever its mode
        // says; the result comes back as 1 or 0.
        const int moved = test::RunWithoutPrivileges(
            {from.Path(), to.Path()}, [&] { return MoveProgramData(from.Path(), to.Path(), "Quillet.tmp") ? 1 : 0; });
        // 1 means MoveProgramData returned true, its failure value.
        EXPECT_EQ(moved, 1) << "the move says it failed";
        // Read permission is given back so the checks below can see the old contents.
        std::filesystem::permissions(from / unreadable, std::filesystem::perms::owner_read);
        EXPECT_EQ(ReadBytes(from / "Qu_data" / "Qulan.002"), "three cards");
        EXPECT_EQ(ReadBytes(from / "Qu_data" / "Quillet.trash" / "1-0001.Qulan.001"), "deleted");
        EXPECT_EQ(ReadBytes(from / "Quillet.tmp"), "settings");
        EXPECT_FALSE(std::filesystem::exists(to / "Qu_data"));
    }
}

}  // namespace
}  // namespace quillet
