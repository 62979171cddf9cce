/*
 * Checks ParseCommandLine against a table of argument lists, and that each resulting StartRequest
 * survives Encoded and Decoded. It also checks that OpenProfile copies an old organisation's
 * settings into the Quillet profile once and never again, and that OfferMoveOutOfBuildTree offers
 * once to move cards out of a build tree. The profile and move tests point XDG_CONFIG_HOME or
 * XDG_RUNTIME_DIR at TestFolders, so the settings and files they touch stay inside temporary
 * folders.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "shell/data_home.h"
#include "support/scripted_prompter.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using Action = StartRequest::Action;

// Builds an expected request. A library of -1 means none was named (as with a bare --new-card),
// and the last member is left default-constructed.
StartRequest Asked(Action action, int library = -1, std::string category = {}, std::string address = {}) {
    return {action, library, std::move(category), std::move(address), {}};
}

TEST(CommandLine, options_asATable) {
    struct Case {
        std::vector<std::string> args;
        StartRequest request = {};
        std::optional<std::filesystem::path> data = std::nullopt;
        bool help = false;
        bool version = false;
        bool quiet = false;
        std::string error = {};
    };
    // Libraries may be named by their title ("编程资料" gives 0), by file prefix ("Quweb" gives 3) or
    // by number ("2"); "9" is an error. Words after the library become the category, and a
    // --new-site argument is kept verbatim. --hide followed by --show expects the same request as
    // no arguments, and -Embedding and /automation only set quiet.
    const Case cases[] = {
        {.args = {}},
        {.args = {"--new-card"}, .request = Asked(Action::NewCard)},
        {.args = {"--new-card", "编程资料"}, .request = Asked(Action::NewCard, 0)},
        {.args = {"--new-card", "Quweb", "常用 网站"}, .request = Asked(Action::NewCard, 3, "常用 网站")},
        {.args = {"--new-card", "2", "类", "--data", "/d"}, .request = Asked(Action::NewCard, 2, "类"), .data = "/d"},
        {.args = {"--new-card", "9"}, .error = "没有这个资料库：9"},
        {.args = {"--new-site", "https://example.org/?a=1&b"},
         .request = Asked(Action::NewSite, -1, "", "https://example.org/?a=1&b")},
        {.args = {"--new-site"}, .request = Asked(Action::NewSite)},
        {.args = {"--reading"}, .request = Asked(Action::Reading)},
        {.args = {"--hide"}, .request = Asked(Action::Hide)},
        {.args = {"--hide", "--show"}},
        {.args = {"--data"}, .error = "选项 --data 后面缺少文件夹。"},
        {.args = {"--help"}, .help = true},
        {.args = {"-h"}, .help = true},
        {.args = {"--version"}, .version = true},
        {.args = {"-Embedding"}, .quiet = true},
        {.args = {"/automation"}, .quiet = true},
        {.args = {"--frobnicate"}, .error = "不认识的选项：--frobnicate"},
        {.args = {"stray"}, .error = "不认识的选项：stray"},
    };
    // SCOPED_TRACE prints the failing case's arguments. Cases that expect an error skip every
    // other check.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.error, c.error);
        if (!c.error.empty()) {
            continue;
        }
        EXPECT_EQ(line.request, c.request);
        EXPECT_EQ(line.dataFolder, c.data);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.quiet, c.quiet);
        // What a later start hands over comes back whole.
        EXPECT_EQ(StartRequest::Decoded(line.request.Encoded()), line.request);
    }
    // Split at tabs, these strings hold one, four, three and six fields. Decoded must return an
    // empty result for each, as it must for the empty string.
    for (const char* garbage : {"", "x", "7\t-1\t\t", "0\t-1\t", "0\t-1\t\t\t\t"}) {
        EXPECT_FALSE(StartRequest::Decoded(garbage)) << garbage;
    }
}

// The first OpenProfile copies both old values into Quillet/Quillet.ini under the config home, and
// the test then changes Tip/StartUp there. After the old profile changes too, a second OpenProfile
// must keep 1 and "1 2 3 4", so the copy happens once and never overwrites.
TEST(CommandLine, profile_carriesTheOldOrganisationsSettingsOverOnce) {
    const test::TestFolder config;
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    {
        QSettings old(QSettings::IniFormat, QSettings::UserScope,
                      QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Quillet"));
        old.setValue(QStringLiteral("Tip/StartUp"), 0);
        old.setValue(QStringLiteral("WindowPositions/Viewer"), QStringLiteral("1 2 3 4"));
    }
    {
        const std::unique_ptr<QSettings> profile = OpenProfile();
        EXPECT_EQ(profile->fileName().toStdString(), (config / "Quillet" / "Quillet.ini").string());
        EXPECT_EQ(profile->value(QStringLiteral("Tip/StartUp")).toInt(), 0);
        EXPECT_EQ(profile->value(QStringLiteral("WindowPositions/Viewer")).toString(), QStringLiteral("1 2 3 4"));
        profile->setValue(QStringLiteral("Tip/StartUp"), 1);
    }
    {
        QSettings old(QSettings::IniFormat, QSettings::UserScope,
                      QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Quillet"));
        old.setValue(QStringLiteral("WindowPositions/Viewer"), QStringLiteral("changed later"));
    }
    const std::unique_ptr<QSettings> again = OpenProfile();
    EXPECT_EQ(again->value(QStringLiteral("Tip/StartUp")).toInt(), 1);
    EXPECT_EQ(again->value(QStringLiteral("WindowPositions/Viewer")).toString(), QStringLiteral("1 2 3 4"));
    ::unsetenv("XDG_CONFIG_HOME");
}

// Cards in a build tree are offered once to be moved out; a No stays an answer, a Yes moves them.
TEST(CommandLine, cardsInABuildTree_areOfferedOnceToMoveToThePerUserFolder) {
    const test::TestFolder root;
    const test::TestFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const std::filesystem::path build = root / "build" / "bin";
    const std::filesystem::path perUser = root / "user" / "Quillet";
    std::filesystem::create_directories(build / "Qu_data");
    // A CMakeCache.txt in the parent of the program folder, with cards in Qu_data beside the
    // program, is the build-tree setup this test offers from.
    test::WriteBytes(root / "build" / "CMakeCache.txt", "");
    test::WriteBytes(build / "Qu_data" / "Qulan.001", "cards");
    QSettings profile(QString::fromStdString((root / "profile.ini").string()), QSettings::IniFormat);

    test::ScriptedPrompter prompter;
    // The single No is spent on the first call. The second call returns build without asking
    // again, so the refusal is kept in the profile.
    prompter.confirmAnswers = {false};
    EXPECT_EQ(OfferMoveOutOfBuildTree(build, perUser, prompter, profile), build);
    EXPECT_EQ(OfferMoveOutOfBuildTree(build, perUser, prompter, profile), build);
    EXPECT_EQ(prompter.shown.size(), 1u) << "asked once";
    EXPECT_NE(prompter.shown[0].find((build / "Qu_data").string()), std::string::npos);

    // Clearing the profile forgets the No, so the next call asks again; this time Yes moves
    // Qu_data under perUser and returns perUser.
    profile.clear();
    prompter.confirmAnswers = {true};
    EXPECT_EQ(OfferMoveOutOfBuildTree(build, perUser, prompter, profile), perUser);
    EXPECT_EQ(test::ReadBytes(perUser / "Qu_data" / "Qulan.001"), "cards");
    EXPECT_FALSE(std::filesystem::exists(build / "Qu_data"));
    // Nothing to offer from an installed program, or once the per-user folder has cards.
    std::filesystem::create_directories(build / "Qu_data");
    // An empty Qu_data reappears in build, but perUser already holds cards, so build is returned
    // with no third question: shown stays at 2.
    EXPECT_EQ(OfferMoveOutOfBuildTree(build, perUser, prompter, profile), build);
    EXPECT_EQ(prompter.shown.size(), 2u);
}

}  // namespace
}  // namespace quillet
