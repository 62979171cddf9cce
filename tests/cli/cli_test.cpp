/*
 * Drives the command-line tool and checks its exit status, standard output, standard error and the
 * bytes it leaves on disk. Most tests call the fixture's Run, which takes arguments and optional
 * standard input and returns a Result of status, out and err. Tests that need another home folder
 * call RunCli directly, and one test runs the built program through a shell. Category files are
 * seeded and compared with CategoryBytes, ReadBytes and WriteBytes, under the data folder that
 * Data names. In these tests status 1 marks a refused request or damaged data, and status 2 marks
 * a malformed command line.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "cli/cli_fixture.h"
#include "cli/terminal_text.h"
#include "store/card_store.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "store/recycle_bin.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::CliTest;
using test::Result;
// Holds test::FileNames under another name; it is used once below, to list the data folder's
// entries.
constexpr auto FileNamesOf = test::FileNames;
using test::ReadBytes;
using test::TestFolder;
using test::WriteBytes;

// A library can be given by its file prefix or by its number; both select the Qulan files here.
TEST_F(CliTest, newCategoryAddAndRead_roundTripByteForByte) {
    // new-category prints the file it created, and numbers run on within the library: the first is
    // Qulan.001, the next Qulan.002.
    EXPECT_EQ(Run({"new-category", "编程资料", "编程"}).out, "Qulan.001\n");
    EXPECT_EQ(Run({"new-category", "0", "工具"}).out, "Qulan.002\n");
    // The card's text comes from standard input, the second argument of Run.
    EXPECT_EQ(Run(
                  {
                      "add",
                      "Qulan",
                      "编程",
                      "第一",
                  },
                  "行一\r\n行二")
                  .status,
              0);
    // A name of two blanks is stored as given.
    EXPECT_EQ(Run({"add", "0", "编程", "  "}, "two blanks are a name").status, 0);

    // The expected bytes are spelled out rather than built with ToStoredText, so the stored
    // encoding and the CR LF kept from the input are both pinned. The third field of each record
    // is the address, empty in this library.
    EXPECT_EQ(ReadBytes(Data("Qulan.001")),
              CategoryBytes("\xB1\xE0\xB3\xCC", {{"\xB5\xDA\xD2\xBB", "\xD0\xD0\xD2\xBB\r\n\xD0\xD0\xB6\xFE", ""},
                                                 {"  ", "two blanks are a name", ""}}));
    // Each category line is file, card count and name, separated by tabs, in file order; an empty
    // category still gets its line.
    EXPECT_EQ(Run({"categories", "0"}).out, "Qulan.001\t2\t编程\nQulan.002\t0\t工具\n");
    EXPECT_EQ(Run({"cards", "0", "编程"}).out, "第一\n  \n");
    // show turns the stored CR LF into LF, and --raw prints the stored line ends unchanged.
    EXPECT_EQ(Run({"show", "0", "编程", "第一"}).out, "行一\n行二");
    EXPECT_EQ(Run({"show", "0", "编程", "第一", "--raw"}).out, "行一\r\n行二");
}

// In the site library, given as Quweb or 3, cards prints name and address for each card, with the
// tab kept even when the address is empty. show prints the name, the bracketed address, a blank
// line and then the text.
TEST_F(CliTest, sites_showInTheEditorLayout) {
    Run({"new-category", "网络资源", "站点"});
    EXPECT_EQ(Run({"add", "Quweb", "站点", "青榆", "--address", "http://example.org"}, "说明").status, 0);
    // With no standard input the card's text is empty, which is why the last show ends right after
    // the blank line.
    EXPECT_EQ(Run({"add", "3", "站点", "空"}).status, 0);
    EXPECT_EQ(Run({"cards", "3", "站点"}).out, "青榆\thttp://example.org\n空\t\n");
    EXPECT_EQ(Run({"show", "3", "站点", "青榆"}).out, "青榆  [ http://example.org ]\n\n说明");
    EXPECT_EQ(Run({"show", "3", "站点", "空"}).out, "空  [  ]\n\n");
}

// Each case checks the status and that a fragment of the expected message occurs in standard
// error. After all cases the category file must hold the bytes snapshot before them.
TEST_F(CliTest, refusals_sayWhyAndChangeNothing) {
    Run({"new-category", "1", "类"});
    Run({"add", "1", "类", "Card"}, "x");
    const std::string before = ReadBytes(Data("Quuse.001"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 1 is for requests the data refuses: a taken name, an empty or blank card name, an
    // unknown category or card. Status 2 is for command-line errors: --address outside the site
    // library, library 9, an unknown command, no arguments.
    const Case cases[] = {
        {{"new-category", "1", "类"}, 1, "这个类型已经存在，不能重复加入！"},
        {{"add", "1", "类", "Card"}, 1, "卡片名已经存在，不能重复加入！"},
        {{"add", "1", "类", ""}, 1, "请输入卡片名！"},
        {{"add", "1", "类", " "}, 1, "请输入卡片名！"},
        {{"add", "1", "无", "x"}, 1, "没有这个类别"},
        {{"show", "1", "类", "card"}, 1, "没有这张卡片"},
        {{"add", "1", "类", "x", "--address", "http://a"}, 2, "网址"},
        {{"cards", "9", "类"}, 2, "没有这个资料库"},
        {{"frobnicate"}, 2, "用法"},
        {{}, 2, "用法"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Every case gets the same standard input, so commands that read a text get one and none
        // waits for input.
        const Result result = Run(c.args, "input");
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(ReadBytes(Data("Quuse.001")), before);
    EXPECT_EQ(Run({"add", "1", "类", "card"}).status, 0) << "names differing in case are two cards";

    std::istringstream in;
    std::ostringstream out, err;
    // RunCli is called directly so that --home can point at a folder that does not exist. The
    // command is refused with status 1 and must not create the folder.
    EXPECT_EQ(RunCli({"--home", (home / "missing").string(), "new-category", "0", "x"}, in, out, err), 1);
    EXPECT_EQ(err.str(), "程序文件夹“" + (home / "missing").string() + "”不存在\n");
    EXPECT_FALSE(std::filesystem::exists(home / "missing"));
}

// Three files are seeded: a whole one, one written with a different header, and one with its last
// three bytes cut off.
TEST_F(CliTest, damagedFiles_areReportedAndLeftOut) {
    std::filesystem::create_directory(home / "Qu_data");
    WriteBytes(Data("Qulan.001"), CategoryBytes("good", {{"a", "b", ""}}));
    WriteBytes(Data("Qulan.002"), CategoryBytes("foreign", {}, "NotOurHeader"));
    const std::string whole = CategoryBytes("cut", {{"a", "b", ""}, {"c", "d", ""}});
    // Cutting three bytes leaves the second card's record incomplete, while the first record stays
    // whole.
    WriteBytes(Data("Quown.001"), whole.substr(0, whole.size() - 3));

    // Listing still prints the readable category, but exits with 1 and names the damaged file on
    // standard error.
    const Result categories = Run({"categories", "0"});
    EXPECT_EQ(categories.status, 1);
    EXPECT_EQ(categories.out, "Qulan.001\t1\tgood\n");
    EXPECT_NE(categories.err.find("文件格式非法！不能读出"), std::string::npos);
    EXPECT_NE(categories.err.find("Qulan.002"), std::string::npos);

    const Result cards = Run({"cards", "2", "cut"});
    EXPECT_EQ(cards.status, 1);
    // Only the first, complete card is printed, and the status is 1 because the file is damaged.
    EXPECT_EQ(cards.out, "a\n");

    // Adding into a damaged category is refused, and the file is left exactly as it was rather
    // than rewritten from what could be read.
    const Result add = Run({"add", "2", "cut", "new"});
    EXPECT_EQ(add.status, 1);
    EXPECT_EQ(ReadBytes(Data("Quown.001")), whole.substr(0, whole.size() - 3)) << "never truncated further";

    // check prints one line per damaged file, starting with its name and a tab, and leaves the
    // whole file out.
    const Result check = Run({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("Qulan.002\t"), std::string::npos);
    EXPECT_NE(check.out.find("Quown.001\t"), std::string::npos);
    EXPECT_EQ(check.out.find("Qulan.001"), std::string::npos);
}

TEST_F(CliTest, writes_areRefusedWhileTheProgramHoldsTheDataFolder) {
    Run({"new-category", "0", "类"});
    // The test itself takes the data folder's lock under a program name, so the message the tool
    // prints carries this test process's pid. AcquireDataLock returns a false value on success.
    CardStore program(home.Path());
    ASSERT_FALSE(program.AcquireDataLock("青榆资料夹", DataFolderLock::Hold::WholeRun));
    // Every command that writes is refused with status 1: adding, new categories, saved searches,
    // restore, favorites import and emptying the bin.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", "0", "类", "x"}, std::vector<std::string>{"new-category", "0", "新"},
          std::vector<std::string>{"search", "x", "--save"},
          std::vector<std::string>{"restore", (home / "none.quo").string()},
          std::vector<std::string>{"favorites", "import", (home / "none.html").string()},
          std::vector<std::string>{"trash", "empty"}}) {
        const Result refused = Run(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("资料文件夹正在被青榆资料夹（进程 " + std::to_string(::getpid()) + "）使用"),
                  std::string::npos)
            << refused.err;
    }
    // Reading and searching without --save need no lock and go on while the folder is held.
    EXPECT_EQ(Run({"cards", "0", "类"}).status, 0) << "reading goes on";
    EXPECT_EQ(Run({"search", "x"}).status, 0) << "searching without saving too";
    // A small archive file for the dry run: the dry run must succeed while the lock is held.
    WriteBytes(home / "in.quo", std::string("\x1bQuilletArchive Output File:\x06Ver1.0") + std::string(16, '\0'));
    const Result dryRun = Run({"restore", (home / "in.quo").string(), "--dry-run"});
    EXPECT_EQ(dryRun.status, 0) << "a dry run writes nothing and needs no lock: " << dryRun.err;
    // The saved search file must not appear, since nothing in this test was allowed to write it.
    EXPECT_FALSE(std::filesystem::exists(Data("Quillet.sch")));
    // Once the lock is released, the refused add succeeds and the category shows its one card.
    program.ReleaseDataLock();
    EXPECT_EQ(Run({"add", "0", "类", "x"}).status, 0);
    EXPECT_EQ(Run({"categories", "0"}).out, "Qulan.001\t1\t类\n");
}

TEST_F(CliTest, backupRestoreAndStats_carryTheStore_andADryRunPrintsTheSameLogWritingNothing) {
    Run({"new-category", "0", "编程"});
    Run({"add", "0", "编程", "第一"}, "内容");
    // backup appends the .quo extension to the given path and reports how many categories and
    // cards it saved.
    const Result backup = Run({"backup", (home / "all").string()});
    EXPECT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(backup.out, "已备份 1 个类别、1 张卡片\n");
    ASSERT_TRUE(std::filesystem::exists(home / "all.quo")) << "the extension is added";

    TestFolder other;
    // Runs restore with --home set to a second, empty folder, so the archive is restored into a
    // different store.
    const auto restore = [&other](std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", other.Path().string(), "restore"});
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(args, in, out, err);
        return Result{status, out.str(), err.str()};
    };
    // The log names every library in turn, even those with nothing in the archive, and for each
    // category lists what was added.
    const std::string log =
        "\n【编程资料】:\n ++ 编程 \n ++++++++++++++++++++++++++++++ "
        "加入新卡片:[1]\n\n【软件资料】:\n\n【我的资料】:\n\n"
        "【网络资源】:\n";
    // The dry run prints the same log as the real restore but must not create the data folder.
    const Result dry = restore({(home / "all.quo").string(), "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, log);
    EXPECT_FALSE(std::filesystem::exists(other / "Qu_data"));
    const Result real = restore({(home / "all.quo").string()});
    EXPECT_EQ(real.out, log);
    // The restored category file matches the original byte for byte.
    EXPECT_EQ(test::ReadBytes(other / "Qu_data" / "Qulan.001"), test::ReadBytes(Data("Qulan.001")));
    // The same cards again: nothing is written over, the state is that of one restore.
    const Result again = restore({(home / "all.quo").string(), "--overwrite"});
    // The count line reports one card in place, one to add, none new and none overwritten, even
    // with --overwrite.
    EXPECT_NE(again.out.find(" 原卡片:[1],待加卡片:[1],新加:[0],覆盖:[0] \n"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(other / "Qu_data" / "Qulan.001"), test::ReadBytes(Data("Qulan.001")));

    // stats lists each library's categories with their card counts.
    const Result stats = Run({"stats"});
    EXPECT_EQ(stats.status, 0);
    EXPECT_NE(stats.out.find("\n“编程资料”栏:\n 1） 编程 [卡片:1]\n"), std::string::npos) << stats.out;

    // A missing archive is refused with status 1 and exactly this one-line message.
    const Result missing = restore({(home / "none.quo").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "导入文件不能打开！\n");
}

// The seeded cards put a tab in a name, a site card with an address, and the same category name in
// two libraries.
TEST_F(CliTest, search_printsOneLinePerResultAndSavesThemForTheReadingWindow) {
    std::filesystem::create_directory(home / "Qu_data");
    WriteBytes(Data("Qulan.001"),
               CategoryBytes("\xB1\xE0\xB3\xCC", {{"Qt tab\there", "\xD0\xC5\xBA\xC5 and slots", ""}}));
    WriteBytes(Data("Quweb.001"), CategoryBytes("web", {{"qt", "Qt \xD6\xF7\xD2\xB3", "http://qt.example"}}));
    // The same category name in another library: each line names its own library.
    WriteBytes(Data("Quuse.001"), CategoryBytes("\xB1\xE0\xB3\xCC", {{"tool", "", ""}}));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // By default only names are searched. --by content searches the text. Repeated --lib options
    // combine, and a library can be given by number or by its display name. Matching is
    // case-sensitive unless --ignore-case follows the command; placed before the command it
    // changes nothing here. --all-words needs every word, and --category filters by category name
    // under the same case rule.
    const Case cases[] = {
        {{"search", "Qt"}, "编程资料\t编程\tQt tab\\there\n"},
        {{"search", "Qt", "--by", "content"}, "网络资源\tweb\tqt\thttp://qt.example\n"},
        {{"search", "t"},
         "编程资料\t编程\tQt tab\\there\n软件资料\t编程\ttool\n网络资源\tweb\tqt\thttp://qt.example\n"},
        {{"search", "t", "--lib", "3", "--lib", "编程资料"},
         "编程资料\t编程\tQt tab\\there\n网络资源\tweb\tqt\thttp://qt.example\n"},
        {{"search", "qt", "--lib", "Qulan"}, ""},
        {{"--ignore-case", "search", "qt"}, ""},
        {{"search", "--ignore-case", "qt", "--lib", "0"}, "编程资料\t编程\tQt tab\\there\n"},
        {{"search", "slots 信号", "--all-words", "--by", "content"}, "编程资料\t编程\tQt tab\\there\n"},
        {{"search", "t", "--category", "WE"}, ""},
        {{"search", "t", "--category", "WE", "--ignore-case"}, "网络资源\tweb\tqt\thttp://qt.example\n"},
    };
    // A case whose output does not match reports its arguments through SCOPED_TRACE.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result result = Run(c.args);
        EXPECT_EQ(result.out, c.out);
    }
    // Searching without --save writes no results file.
    EXPECT_FALSE(std::filesystem::exists(Data("Quillet.sch"))) << "only --save writes the results";

    ASSERT_EQ(Run({"search", "主页", "--by", "content", "--save"}).status, 0);
    // The saved file holds the search text, a test::Int32 count of results, and each result's
    // name, text and address, length-prefixed, in stored bytes.
    EXPECT_EQ(ReadBytes(Data("Quillet.sch")), "\x04\xD6\xF7\xD2\xB3" + test::Int32(1) + test::LengthPrefixed("qt") +
                                                  test::LengthPrefixed("Qt \xD6\xF7\xD2\xB3") +
                                                  test::LengthPrefixed("http://qt.example"));
}

TEST_F(CliTest, search_refusesBadRequestsAndNamesDamagedFiles) {
    std::filesystem::create_directory(home / "Qu_data");
    WriteBytes(Data("Qulan.001"), CategoryBytes("good", {{"a", "", ""}}));
    WriteBytes(Data("Qulan.002"), CategoryBytes("foreign", {{"a", "", ""}}, "NotOurHeader"));
    // An empty search text is refused with status 1, while a missing one, a bad --by, an unknown
    // library, two texts or an unknown option are usage errors with status 2.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"search", ""}, 1, "搜索字串不能为空！"},
        {{"search"}, 2, "请给出要查找的文字"},
        {{"search", "a", "--by", "title"}, 2, "name、content 或 both"},
        {{"search", "a", "--lib", "9"}, 2, "没有这个资料库"},
        {{"search", "a", "b"}, 2, "只能给出一个"},
        {{"search", "a", "--bogus"}, 2, "不认识的选项"},
        {{"search", "a"}, 1, "Qulan.002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Apart from the damaged file, the search result is complete.
    EXPECT_EQ(Run({"search", "a"}).out, "编程资料\tgood\ta\n") << "the damaged file is left out, the rest found";
    // After --, the text "--raw" is searched for rather than parsed, so no usage text appears.
    EXPECT_EQ(Run({"search", "--", "--raw"}).err.find("用法"), std::string::npos)
        << "after -- a text may look like an option";
}

// Without --raw, a lone LF in the input becomes CR LF and an existing CR LF stays one pair. With
// --raw the text is stored as read.
TEST_F(CliTest, lineEnds_becomeCrLfUnlessRaw) {
    Run({"new-category", "0", "类"});
    Run({"add", "0", "类", "lf"}, "a\nb\r\nc\n");
    Run({"add", "0", "类", "raw", "--raw"}, "a\nb");
    EXPECT_EQ(ReadBytes(Data("Qulan.001")),
              CategoryBytes("\xC0\xE0", {{"lf", "a\r\nb\r\nc\r\n", ""}, {"raw", "a\nb", ""}}));
}

TEST_F(CliTest, options_standAnywhere_andAfterDoubleDashEveryArgumentIsAName) {
    // After --, "--raw" is the new category's name.
    Run({"new-category", "--", "0", "--raw"});
    // The first --raw comes before -- and is the flag, so "x\n" is stored unconverted. The two
    // after -- are the category and the card.
    Run({"add", "--raw", "0", "--", "--raw", "--raw"}, "x\n");
    // Without the flag, "y\n" is stored as "y\r\n".
    Run({"add", "0", "--", "--raw", "--other"}, "y\n");
    EXPECT_EQ(ReadBytes(Data("Qulan.001")), CategoryBytes("--raw", {{"--raw", "x\n", ""}, {"--other", "y\r\n", ""}}));
    // A flag the command does not take is a name there.
    EXPECT_EQ(Run({"cards", "0", "--raw"}).out, "--raw\n--other\n");
    // With --raw, show prints the stored CR LF, and without it the LF form.
    EXPECT_EQ(Run({"show", "0", "--raw", "--", "--raw", "--other"}).out, "y\r\n");
    EXPECT_EQ(Run({"show", "0", "--", "--raw", "--other"}).out, "y\n");
    // --address with no value after it is a usage error that names the option.
    const Result missingValue = Run({"add", "3", "站点", "名", "--address"});
    EXPECT_EQ(missingValue.status, 2);
    EXPECT_NE(missingValue.err.find("--address"), std::string::npos);
}

TEST_F(CliTest, conflictCopies_areReportedByCheck_andMergedCardByCard) {
    Run({"new-category", "0", "类"});
    Run({"add", "0", "类", "a"}, "mine");
    // A file whose name has an extra part between prefix and number is a copy of Qulan.001 rather
    // than a category of its own.
    WriteBytes(Data("Qulan.sync-conflict-20261213-101010-ABCDEFG.001"),
               CategoryBytes("\xC0\xE0", {{"a", "theirs", ""}, {"n", "new", ""}}));
    EXPECT_EQ(Run({"categories", "0"}).out, "Qulan.001\t1\t类\n") << "a copy is never a category";
    const Result check = Run({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("Qulan.sync-conflict-20261213-101010-ABCDEFG.001\t同步工具留下的冲突副本，属于 Qulan.001"),
              std::string::npos)
        << check.out;

    // A damaged copy is named and left alone; the copies after it are merged all the same.
    const std::filesystem::path damaged = Data("Qulan.sync-conflict-20261213-101010-AAAAAAA.001");
    // This damaged copy sorts before the good one, so the merge must go on past it.
    WriteBytes(damaged, "damaged");
    // The merge exits with 1 because of the damaged copy, names it, and leaves its bytes alone.
    // The part of the output before "；" gives the owner file, the category and how many cards were
    // added.
    const Result merged = Run({"merge-conflicts"});
    EXPECT_EQ(merged.status, 1);
    EXPECT_NE(merged.err.find("Qulan.sync-conflict-20261213-101010-AAAAAAA.001：没有合并"), std::string::npos)
        << merged.err;
    EXPECT_EQ(merged.out.substr(0, merged.out.find("；")), "Qulan.001\t类\t新加 1 张卡片");
    EXPECT_EQ(ReadBytes(damaged), "damaged");
    std::filesystem::remove(damaged);
    // The local card "a" keeps its text, the other copy's different "a" is added under its name
    // with a suffix, and the new card is appended.
    EXPECT_EQ(
        ReadBytes(Data("Qulan.001")),
        CategoryBytes("\xC0\xE0",
                      {{"a", "mine", ""}, {"a" + ToStoredText("（另一处的修改）"), "theirs", ""}, {"n", "new", ""}}));
    // With the damaged copy removed and the good one merged, check finds nothing left to report.
    EXPECT_EQ(Run({"check"}).status, 0);
    EXPECT_NE(Run({"trash", "list"}).out.find("（已合并的同步副本，2 张卡片）"), std::string::npos)
        << "the copy is in the bin, marked as what it is";
}

// Without --home: a command that only reads leaves no empty per-user folder behind; the first write makes it.
TEST(CliPerUserFolder, readsMakeNoFolder_theFirstWriteDoes) {
    // XDG_DATA_HOME is set for the whole process, so the per-user folder would be made in the
    // temporary folder. It is unset again after the write.
    const TestFolder data;
    const std::filesystem::path perUser = data / "Quillet";
    ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    const auto run = [](std::vector<std::string> args) {
        std::istringstream in;
        std::ostringstream out, err;
        return RunCli(args, in, out, err);
    };
    // Each of these commands only reads, so none may create the per-user folder.
    for (const std::vector<std::string>& read : std::vector<std::vector<std::string>>{
             {"categories", "0"}, {"stats"}, {"search", "x"}, {"trash", "list"}, {"check"}}) {
        run(read);
        EXPECT_FALSE(std::filesystem::exists(perUser)) << read[0];
    }
    // The first write creates the per-user folder with its data folder inside.
    EXPECT_EQ(run({"new-category", "0", "x"}), 0);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(std::filesystem::is_directory(perUser / "Qu_data"));
}

TEST_F(CliTest, controlCharactersInStoredNames_areShownEscaped) {
    std::filesystem::create_directory(home / "Qu_data");
    // The stored names and text carry line feeds, tabs, backslashes, ESC and BEL.
    WriteBytes(Data("Qulan.001"), CategoryBytes("a\nb\x1b[31m", {{"t\tab\\", "\x1b]0;x\x07 text\r\nline", ""}}));
    // Control characters print as \n, \t or \xNN, and a backslash is doubled, so a name can
    // neither break the line nor send terminal sequences.
    EXPECT_EQ(Run({"categories", "0"}).out, "Qulan.001\t1\ta\\nb\\x1b[31m\n");
    EXPECT_EQ(Run({"cards", "0", "a\nb\x1b[31m"}).out, "t\\tab\\\\\n");
    // show still turns CR LF into LF, but other control characters in the text are escaped like
    // those in names.
    EXPECT_EQ(Run({"show", "0", "a\nb\x1b[31m", "t\tab\\"}).out, "\\x1b]0;x\\x07 text\nline");
}

// A listing converts and checks each name in one pass; whatever a name holds, it prints what converting it in
// full and escaping it gives.
TEST_F(CliTest, cards_printEveryNameAsItsEscapedText) {
    std::filesystem::create_directory(home / "Qu_data");
    // A run of stored double-byte characters, used to place awkward bytes at every position.
    const std::string chinese = ToStoredText("青榆资料夹的卡片名称");
    std::vector<std::string> names = {
        chinese + "42",
        "\x81\x5C" + chinese,               // a double-byte character whose second byte is the backslash
        chinese + ToStoredText("😀 and ¢"),  // four-byte and converter-only characters
        ToStoredText("\u0085") + chinese,   // a C1 control
        chinese + "\xFF",                   // a byte that is no character
        "\\" + chinese,
    };
    // A DEL or a tab goes in at each even offset up to the end. For example, at 0 a DEL comes
    // first, at 2 a tab, and at 4 a DEL again, so each split between the double-byte characters is
    // tried.
    for (std::size_t at = 0; at <= chinese.size(); at += 2) {
        names.push_back(chinese.substr(0, at) + (at % 4 ? "\t" : "\x7f") + chinese.substr(at));
    }
    std::vector<CardRecord> cards;
    std::string expected;
    for (const std::string& name : names) {
        cards.push_back({name, "text", ""});
        // The expected line is what converting the whole name to UTF-8 and escaping it gives, and
        // the listing must match it.
        expected += EscapedName(ToUtf8(name)) + "\n";
    }
    WriteBytes(Data("Qulan.001"), CategoryBytes(ToStoredText("类"), cards));
    EXPECT_EQ(Run({"cards", "0", "类"}).out, expected);
}

TEST_F(CliTest, invalidUtf8_isRefusedNotStoredAsReplacement) {
    Run({"new-category", "0", "类"});
    const std::string before = ReadBytes(Data("Qulan.001"));
    // A bad name in the arguments, a bad category name and bad text on standard input are each
    // refused with status 2 and a message naming UTF-8.
    for (const auto& [args, input] :
         {std::pair{std::vector<std::string>{"add", "0", "类", "bad\xFF"}, std::string("x")},
          {std::vector<std::string>{"new-category", "0", "\xC0\x80"}, std::string()},
          {std::vector<std::string>{"add", "0", "类", "ok"}, std::string("\xED\xA0\x80")}}) {
        const Result refused = Run(args, input);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("UTF-8"), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(Data("Qulan.001")), before);
    // Besides the category file only the lock file is present, so no refused write left a
    // temporary file behind.
    EXPECT_EQ(FileNamesOf(home / "Qu_data"), (std::vector<std::string>{".~lock.Quillet#", "Qulan.001"}));
}

TEST_F(CliTest, unlistableFolderAndSetAsideFiles_makeCheckFail) {
    std::filesystem::create_directory(home / "Qu_data");
    WriteBytes(Data("Qulan.001"), CategoryBytes("good", {}));
    EXPECT_EQ(Run({"check"}).status, 0);
    // A category file with the .!!! suffix is not listed as a category, but check must report it.
    WriteBytes(Data("Qulan.002.!!!"), CategoryBytes("hidden", {{"a", "b", ""}}));
    const Result aside = Run({"check"});
    EXPECT_EQ(aside.status, 1);
    EXPECT_NE(aside.out.find("Qulan.002.!!!\t"), std::string::npos) << aside.out;

    // The data folder is replaced by a plain file of the same name. check then names it with
    // status 1, and listing categories fails too.
    std::filesystem::remove_all(home / "Qu_data");
    WriteBytes(home / "Qu_data", "not a folder");
    const Result unlistable = Run({"check"});
    EXPECT_EQ(unlistable.status, 1);
    EXPECT_NE(unlistable.out.find("Qu_data"), std::string::npos) << unlistable.out;
    EXPECT_EQ(Run({"categories", "0"}).status, 1);
}

// The real tool, through its real streams: text outside the code page comes back unchanged.
TEST_F(CliTest, toolProcess_keepsTextOutsideTheCodePage) {
    const std::string home_ = home.Path().string();
    // QUILLET_CLI_PATH names the built tool. Paths and names are passed inside single quotes.
    const std::string tool = QUILLET_CLI_PATH;
    ASSERT_EQ(std::system((tool + " --home '" + home_ + "' new-category 2 '𠀀类' >/dev/null").c_str()), 0);
    // printf sends CR LF, and show gives it back as LF.
    ASSERT_EQ(std::system(("printf '😀 emoji\\r\\n' | " + tool + " --home '" + home_ + "' add 2 '𠀀类' '卡😀'").c_str()),
              0);
    FILE* pipe = ::popen((tool + " --home '" + home_ + "' show 2 '𠀀类' '卡😀'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string shown;
    char buffer[256];
    // Reads the piped output to its end, in blocks of the buffer's size.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        shown.append(buffer, n);
    }
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(shown, "😀 emoji\n");
    // The stored bytes are spelled out, so the form given to characters outside the code page is
    // pinned as well as the round trip.
    EXPECT_EQ(
        ReadBytes(Data("Quown.001")),
        CategoryBytes("\x95\x32\x82\x36\xC0\xE0", {{"\xBF\xA8\x94\x39\xFC\x36", "\x94\x39\xFC\x36 emoji\r\n", ""}}));
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST_F(CliTest, favorites_exportAndImportPrintTheDialogsLog) {
    Run({"new-category", "3", "常用网站"});
    Run({"add", "3", "常用网站", "新浪", "--address", "http://www.sina.com.cn/"}, "门户");
    const std::string file = (home / "书签.html").string();
    // export prints a per-category count of exported sites and a total.
    const Result exported = Run({"favorites", "export", file});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out,
              "\n常用网站－－－导出站点：[ 1 ]\n "
              "\n－－－－－－－－－－－－－－－－－－－－－－－\n导出工作结束,共导出站点[1]个\n");
    // Importing the file just exported, with --overwrite, replaces the same-named site, reports it
    // as overwritten and ends with the three counts.
    const Result imported = Run({"favorites", "import", file, "--overwrite"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("\n新浪 [已覆盖]\n"), std::string::npos) << imported.out;
    EXPECT_TRUE(imported.out.ends_with("新加站点[0],未覆盖站点[0],覆盖站点[1]\n"));
    // After the overwrite the site's address and text are as before.
    EXPECT_EQ(Run({"show", "3", "常用网站", "新浪"}).out, "新浪  [ http://www.sina.com.cn/ ]\n\n门户");
    // An unknown favorites subcommand is a usage error.
    EXPECT_EQ(Run({"favorites", "sideways", file}).status, 2);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST_F(CliTest, trash_listsRestoresAndEmptiesTheRecycleBin) {
    Run({"new-category", "0", "旧类别"});
    Run({"add", "0", "旧类别", "卡片"}, "text");
    const std::string bytes = ReadBytes(Data("Qulan.001"));
    // Items are put in the bin directly through RecycleBin. Each call returns a false value on
    // success and writes the new item's id through the last argument.
    RecycleBin bin(home / "Qu_data");
    std::string category, cards;
    ASSERT_FALSE(bin.TrashCategory(Data("Qulan.001"), 0, &category));
    CardTable table;
    table.Append({ToStoredText("网站"), ToStoredText("说明"), "http://a/"});
    ASSERT_FALSE(bin.TrashCards(3, ToStoredText("常用"), table, &cards));

    const Result list = Run({"trash", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Each line starts with the item's id and a tab, followed by library, category and either the
    // card name or a summary for a whole category.
    EXPECT_NE(list.out.find(cards + "\t"), std::string::npos);
    EXPECT_NE(list.out.find("\t网络资源\t常用\t网站\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\t编程资料\t旧类别\t（整个类别，1 张卡片）\n"), std::string::npos) << list.out;
    // Newest first: the cards, trashed after the category, are listed before it.
    EXPECT_LT(list.out.find(cards), list.out.find(category)) << "newest first";

    // An item of many cards is one short line with their number.
    CardTable many;
    // A 5000-card item must still list as one line with its count, which keeps the whole listing
    // under 400 bytes.
    for (int i = 0; i < 5000; ++i) {
        many.Append({"card " + std::to_string(i), "", ""});
    }
    std::string big;
    ASSERT_FALSE(bin.TrashCards(0, "big", many, &big));
    const Result withBig = Run({"trash", "list"});
    EXPECT_NE(withBig.out.find(big + "\t"), std::string::npos);
    EXPECT_NE(withBig.out.find("\t编程资料\tbig\t（5000 张卡片）\n"), std::string::npos) << withBig.out.substr(0, 300);
    EXPECT_LT(withBig.out.size(), 400u);
    // The large item is discarded so that only the two items above remain for the steps below.
    ASSERT_FALSE(bin.Discard(big));

    // Restoring the category prints its file and name and puts back the same bytes.
    EXPECT_EQ(Run({"trash", "restore", category}).out, "Qulan.001\t旧类别\n");
    EXPECT_EQ(ReadBytes(Data("Qulan.001")), bytes);
    // An id that names no item is refused with status 1.
    EXPECT_EQ(Run({"trash", "restore", "0000000000-0000"}).status, 1);
    EXPECT_EQ(Run({"trash", "empty"}).status, 0);
    // After emptying, the listing is empty.
    EXPECT_EQ(Run({"trash", "list"}).out, "");

    // A bin file holding only a header is reported by check as a damaged bin item.
    WriteBytes(bin.Folder() / "0000000001-0001.0.cards", "QuilletArchive File:");
    const Result check = Run({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("0000000001-0001.0.cards\t回收站中的这一项已经损坏"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Exports never land in the data folder (directly, or through a link), never replace anything but a file, and
// the recycle bin's folder is never followed elsewhere; what killed writers left there is cleaned up.
TEST_F(CliTest, exportsStayOutOfTheDataFolder_andOnlyFilesAreReplaced) {
    Run({"new-category", "0", "类"});
    Run({"new-category", "3", "站点"});
    const std::string category = ReadBytes(Data("Qulan.001"));
    // "linked" points at the data folder, so paths through it resolve into the data folder.
    std::filesystem::create_symlink(home / "Qu_data", home / "linked");
    // Each target lies in the data folder, directly or through the link, including the lock file.
    // Each is refused with status 1 and a message mentioning the data folder.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"backup", Data("Qulan.001").string()},
          std::vector<std::string>{"backup", Data(".~lock.Quillet#").string()},
          std::vector<std::string>{"backup", (home / "linked" / "Qulan.001").string()},
          std::vector<std::string>{"favorites", "export", Data("x.html").string()},
          std::vector<std::string>{"favorites", "export", (home / "linked" / "folder").string()}}) {
        const Result refused = Run(args);
        EXPECT_EQ(refused.status, 1) << args[1];
        EXPECT_NE((refused.err + refused.out).find("资料文件夹"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(ReadBytes(Data("Qulan.001")), category);
    EXPECT_FALSE(std::filesystem::exists(Data("x.html")));

    // A link to a pipe is not replaced by a backup through it.
    ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(home / "pipe", home / "piped.quo");
    EXPECT_EQ(Run({"backup", (home / "piped.quo").string()}).status, 1);
    EXPECT_TRUE(std::filesystem::is_fifo(home / "pipe"));

    // A recycle bin folder that is a link is neither filled nor emptied.
    TestFolder elsewhere;
    WriteBytes(elsewhere / "precious", "x");
    // The bin folder is a link to another folder. Emptying it fails and leaves the other folder's
    // file in place.
    std::filesystem::create_directory_symlink(elsewhere.Path(), Data("Quillet.trash"));
    EXPECT_EQ(Run({"trash", "empty"}).status, 1);
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "precious"));
    std::filesystem::remove(Data("Quillet.trash"));

    // Temporary files of writers that died (named as this version and earlier ones name them), beside the
    // categories and in the bin, go at the next write.
    std::filesystem::create_directory(Data("Quillet.trash"));
    // Temporary files in both naming forms, beside the categories and inside the bin, are removed
    // by the next write, here an add.
    WriteBytes(Data(".quillet-AbCdEf.tmp"), "half");
    WriteBytes(Data(".~quillet-AbCdEf.part"), "half");
    WriteBytes(Data("Quillet.trash") / ".~quillet-GhIjKl.part", "half");
    Run({"add", "0", "类", "卡"}, "x");
    EXPECT_FALSE(std::filesystem::exists(Data(".quillet-AbCdEf.tmp")));
    EXPECT_FALSE(std::filesystem::exists(Data(".~quillet-AbCdEf.part")));
    EXPECT_FALSE(std::filesystem::exists(Data("Quillet.trash") / ".~quillet-GhIjKl.part"));
}

}  // namespace
}  // namespace quillet
