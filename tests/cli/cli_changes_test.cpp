// The commands that change cards and categories: the program's checks, byte-exact files, the recycle bin.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>

#include "cli/cli_fixture.h"
#include "store/codec.h"
#include "store/recycle_bin.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::CliTest;
using test::ReadBytes;
using test::Result;
using test::WriteBytes;

// Test text is written in UTF-8 and converted with ToStoredText into the stored form that category
// files and names hold.
std::string Gb(std::string_view utf8) { return ToStoredText(utf8); }

// Every file of the data folder (the bin's too) with its bytes: what "nothing changed" compares.
std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Files whose names start with .~lock are left out, so lock files do not count as changes.
        // Keys are paths relative to the folder, so two snapshots of an unchanged folder compare
        // equal.
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".~lock")) {
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

class CliChangesTest : public CliTest {
protected:
    // Each test starts with library 0 holding two categories: 甲 in Qulan.001 with cards b, a and c
    // in that order, and 乙 in Qulan.002 with a card of its own named b.
    CliChangesTest() {
        std::filesystem::create_directory(home / "Qu_data");
        WriteBytes(Data("Qulan.001"), Jia(kJia));
        WriteBytes(Data("Qulan.002"), Yi(kYi));
    }

    // Expected files are built with the same CategoryBytes helper, so every comparison is byte for
    // byte, card order included.
    static std::string Jia(const std::vector<CardRecord>& cards) { return CategoryBytes(Gb("甲"), cards); }
    static std::string Yi(const std::vector<CardRecord>& cards) { return CategoryBytes(Gb("乙"), cards); }

    // The cards of the newest item in the bin.
    std::vector<std::string> NewestInBin() const {
        // Only the front item of List is read; an empty bin gives an empty list rather than a
        // failure.
        const std::vector<TrashItem> items = RecycleBin(home / "Qu_data").List();
        return items.empty() ? std::vector<std::string>{} : items.front().cardNames;
    }

    inline static const CardRecord kB{"b", "B", ""};
    // Card a's content has a CR LF line end. kOtherB shares b's name, so moves and copies of b
    // into 乙 meet a name clash.
    inline static const CardRecord kA{"a", "A\r\nline", ""};
    inline static const CardRecord kC{"c", "C", ""};
    inline static const CardRecord kOtherB{"b", "other", ""};
    inline static const std::vector<CardRecord> kJia{kB, kA, kC};
    inline static const std::vector<CardRecord> kYi{kOtherB};
};

TEST_F(CliChangesTest, eachChange_writesExactlyWhatTheProgramWouldAndKeepsWhatItRemoves) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string first;   // Qulan.001 afterwards; empty: gone
        std::string second;  // Qulan.002 afterwards
        std::vector<std::string> binned;
        int status = 0;
    };
    // The renamed card keeps a's content under the new name in stored form.
    const CardRecord renamedA{Gb("新"), kA.content, ""};
    // Traced through the cases: set turns LF into CR LF unless --raw is given. rm bins its cards
    // in the category's order (a before c), while mv appends them to the target in argument order.
    // order with names puts those cards first and keeps the rest, so c a gives c, a, b.
    // order-categories changes which file holds which category. A status of 1 leaves both files as
    // they were.
    const Case cases[] = {
        {{"set", "0", "甲", "b"}, "x\ny", Jia({{"b", "x\r\ny", ""}, kA, kC}), Yi(kYi), {}},
        {{"set", "0", "甲", "b", "--raw"}, "x\ny", Jia({{"b", "x\ny", ""}, kA, kC}), Yi(kYi), {}},
        {{"rename", "0", "甲", "a", "新"}, "", Jia({kB, renamedA, kC}), Yi(kYi), {}},
        {{"rm", "0", "甲", "c", "a"}, "", Jia({kB}), Yi(kYi), {"a", "c"}},
        {{"mv", "0", "甲", "c", "a", "0", "乙"}, "", Jia({kB}), Yi({kOtherB, kC, kA}), {}},
        {{"mv", "0", "甲", "a", "b", "0", "乙"}, "", Jia({kB, kC}), Yi({kOtherB, kA}), {}},  // b's name is taken
        {{"mv", "0", "甲", "b", "0", "乙", "--overwrite"}, "", Jia({kA, kC}), Yi({kB}), {"b"}},
        {{"cp", "0", "甲", "a", "b", "0", "乙", "--overwrite"}, "", Jia(kJia), Yi({kB, kA}), {"b"}},
        {{"cp", "0", "甲", "a", "1", "乙"}, "", Jia(kJia), Yi(kYi), {}, 1},  // no such category there
        {{"order", "0", "甲", "--by", "name"}, "", Jia({kA, kB, kC}), Yi(kYi), {}},
        {{"order", "0", "甲", "--reverse"}, "", Jia({kC, kA, kB}), Yi(kYi), {}},
        {{"order", "0", "甲", "c", "a"}, "", Jia({kC, kA, kB}), Yi(kYi), {}},
        {{"rename-category", "0", "甲", "丙"}, "", CategoryBytes(Gb("丙"), kJia), Yi(kYi), {}},
        {{"rm-category", "0", "甲"}, "", "", Yi(kYi), {}},
        {{"order-categories", "0", "乙"}, "", Yi(kYi), Jia(kJia), {}},
        {{"order-categories", "0", "--reverse"}, "", Yi(kYi), Jia(kJia), {}},
        {{"order-categories", "0", "--by", "name"},
         "",
         Jia(kJia),
         Yi(kYi),
         {}},  // 甲 (jiǎ) before 乙 (yǐ), as in pinyin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Rebuilding the data folder before each case gives every case the fixture's files and an
        // empty bin, so NewestInBin sees only that case's removal.
        std::filesystem::remove_all(home / "Qu_data");
        std::filesystem::create_directory(home / "Qu_data");
        WriteBytes(Data("Qulan.001"), Jia(kJia));
        WriteBytes(Data("Qulan.002"), Yi(kYi));
        const Result result = Run(c.args, c.input);
        EXPECT_EQ(result.status, c.status) << result.err;
        // An expected empty first file means Qulan.001 must no longer exist, as after rm-category.
        EXPECT_EQ(std::filesystem::exists(Data("Qulan.001")) ? ReadBytes(Data("Qulan.001")) : "", c.first);
        EXPECT_EQ(ReadBytes(Data("Qulan.002")), c.second);
        // Cases with no expected binned cards do not look at the bin.
        if (!c.binned.empty()) {
            EXPECT_EQ(NewestInBin(), c.binned);
        }
    }
}

// Status 1 is a refusal by the program's own checks. Status 2 is a misuse: an unknown library
// number, arguments that are not UTF-8, or a wrong mix of order options. Each message is matched
// as a substring of stderr.
TEST_F(CliChangesTest, refusals_sayWhatTheProgramSaysAndChangeNothing) {
    // The snapshot is taken once; after every refused case the whole folder, bin included, must
    // still match it.
    const std::map<std::string, std::string> before = FolderBytes(home / "Qu_data");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"rename", "0", "甲", "a", "c"}, 1, "这个知识卡片已经存在，卡片名称修改失败！"},
        {{"rename", "0", "甲", "a", ""}, 1, "请输入卡片名！"},
        {{"rename", "0", "甲", "a", " "}, 1, "请输入卡片名！"},
        {{"rename", "0", "甲", "a", "two\nlines"}, 1, "控制字符"},
        {{"rename", "0", "甲", "zz", "new"}, 1, "没有这张卡片：zz"},
        {{"rename", "0", "无", "a", "new"}, 1, "没有这个类别：无"},
        {{"rename", "7", "甲", "a", "new"}, 2, "没有这个资料库：7"},
        {{"rename", "0", "甲", "a", "\xFF"}, 2, "不是有效的 UTF-8"},
        {{"set", "0", "甲", "zz"}, 1, "没有这张卡片"},
        {{"set-address", "0", "甲", "a", "http://x"}, 1, "只有“网络资源”的站点才有网址"},
        {{"rm", "0", "甲", "a", "zz"}, 1, "没有删除任何卡片"},
        {{"mv", "0", "甲", "a", "zz", "0", "乙"}, 1, "没有这张卡片：zz"},
        {{"mv", "0", "甲", "a", "0", "甲"}, 1, "目标类别就是卡片所在的类别"},
        {{"mv", "0", "甲", "a", "9", "乙"}, 2, "没有这个资料库：9"},
        {{"cp", "0", "甲", "a", "0", "无"}, 1, "没有这个类别：无"},
        {{"rename-category", "0", "甲", "乙"}, 1, "这个类型已经存在，类型名称修改失败！"},
        {{"rename-category", "0", "甲", " "}, 1, "请输入类别名称！"},
        {{"rename-category", "0", "甲", "a\tb"}, 1, "控制字符"},
        {{"new-category", "0", "a\x1b[31m"}, 1, "控制字符"},
        {{"add", "0", "甲", "x\ny"}, 1, "控制字符"},
        {{"rm-category", "0", "无"}, 1, "没有这个类别"},
        {{"order", "0", "甲", "--reverse", "a"}, 2, "三者之一"},
        {{"order", "0", "甲"}, 2, "三者之一"},
        {{"order", "0", "甲", "--by", "size"}, 2, "--by name"},
        {{"order", "0", "甲", "zz"}, 1, "没有这张卡片：zz"},
        {{"order-categories", "0", "无"}, 1, "没有这个类别：无"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Every case gets the same stdin, so commands that read it have input and any refusal
        // comes from the arguments.
        const Result result = Run(c.args, "text");
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(FolderBytes(home / "Qu_data"), before);
    }
    // Stdin that is not valid UTF-8 is refused with status 2 and this exact message, and nothing
    // is written.
    const Result invalidText = Run({"set", "0", "甲", "a"}, "caf\xE9");
    EXPECT_EQ(invalidText.status, 2);
    EXPECT_EQ(invalidText.err, "标准输入不是有效的 UTF-8 文本，什么也没有改动。\n");
    EXPECT_EQ(FolderBytes(home / "Qu_data"), before);
    EXPECT_EQ(Run({"--version"}).out, "quillet-cli " QUILLET_VERSION "\n");
}

// Library 3 holds sites in Quweb files, and the third field of a card is its address. set and
// rename carry the address along unchanged.
TEST_F(CliChangesTest, sites_keepTheirAddressThroughEveryChange) {
    WriteBytes(Data("Quweb.001"), CategoryBytes("web", {{"qt", "docs", "http://old"}}));
    EXPECT_EQ(Run({"set-address", "3", "web", "qt", "https://qt.io"}).status, 0);
    EXPECT_EQ(Run({"set", "3", "web", "qt"}, "new docs").status, 0);
    EXPECT_EQ(Run({"rename", "3", "web", "qt", "Qt"}).status, 0);
    EXPECT_EQ(ReadBytes(Data("Quweb.001")), CategoryBytes("web", {{"Qt", "new docs", "https://qt.io"}}));
}

// A damaged category is never written back from the part that could be read.
TEST_F(CliChangesTest, damagedCategory_isRefusedWhole) {
    // Cutting off the last three bytes damages 甲's file. Removing from it, reordering it and
    // moving a card into it all fail with status 1, and even 乙, the source of the move, is not
    // written.
    const std::string whole = Jia(kJia);
    WriteBytes(Data("Qulan.001"), whole.substr(0, whole.size() - 3));
    const std::map<std::string, std::string> before = FolderBytes(home / "Qu_data");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"rm", "0", "甲", "b"}, {"order", "0", "甲", "--reverse"}, {"mv", "0", "乙", "b", "0", "甲"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Result result = Run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(FolderBytes(home / "Qu_data"), before);
    }
}

// VISUAL is run with the temporary file's path after it, which is why some commands end in an open
// argument or a redirection. TMPDIR points at a test folder so that any file left behind can be
// counted.
TEST_F(CliChangesTest, edit_savesOnlyWhatTheEditorChanged) {
    struct Case {
        std::string editor;
        int status;
        std::string content;  // of card a afterwards
        std::string message;
    };
    const Case cases[] = {
        // The editor sees UTF-8 with LF line ends; what it leaves is stored with CR LF.
        {"sed -i 's/line/行/'", 0, Gb("A\r\n行"), ""},
        {"true", 0, kA.content, "卡片没有改动"},
        {"false", 1, kA.content, "没有正常结束（退出状态 1），卡片没有改动"},
        {"printf '\\377' >", 1, kA.content, "不是有效的 UTF-8"},
        // What an editor may leave at the name instead of the file: read from none of them, none left behind.
        {"ln -sf /dev/zero", 1, kA.content, "不是普通文件"},
        {"ln -sf /etc/passwd", 1, kA.content, "不是普通文件"},
        {"sh -c 'rm \"$0\" && mkdir \"$0\"'", 1, kA.content, "不是普通文件"},
        {"sh -c 'rm \"$0\" && mkfifo \"$0\"'", 1, kA.content, "不是普通文件"},
        {"truncate -s 3G", 1, kA.content, "编辑后的文字太大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        // Card a is reset before each case, so every expectation compares against its original
        // content.
        WriteBytes(Data("Qulan.001"), Jia(kJia));
        ::setenv("VISUAL", c.editor.c_str(), 1);
        ::setenv("TMPDIR", runtime.Path().c_str(), 1);
        const Result result = Run({"edit", "0", "甲", "a"});
        ::unsetenv("VISUAL");
        ::unsetenv("TMPDIR");
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Cards b and c must come through untouched, and a must hold the expected content with CR
        // LF line ends.
        EXPECT_EQ(ReadBytes(Data("Qulan.001")), Jia({kB, {"a", c.content, ""}, kC}));
        // The temporary file stays only when it holds text the user would otherwise lose.
        const bool kept = result.err.find("编辑的文字留在") != std::string::npos;
        // Files starting with quillet- are the edit's temporaries. Exactly one must remain when
        // stderr says where the text was left, and none otherwise; a kept file is removed so that
        // the next case starts empty.
        std::size_t left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(runtime.Path())) {
            left += entry.path().filename().string().starts_with("quillet-");
            if (kept) {
                std::filesystem::remove(entry.path());
            }
        }
        EXPECT_EQ(left, kept ? 1u : 0u);
    }
}

// Another writer changed the category while the editor was open: both changes stay.
TEST_F(CliChangesTest, edit_mergesWithWhatOthersWroteMeanwhile) {
    // The editor command first runs the CLI to set card c to empty text and then edits a, so the
    // category changes on disk while the edit is open.
    const std::string tool = QUILLET_CLI_PATH;
    const std::string other = tool + " --home " + home.Path().string() + " set 0 甲 c </dev/null";
    ::setenv("VISUAL", ("sh -c '" + other + "'; sed -i 's/line/edited/'").c_str(), 1);
    const Result result = Run({"edit", "0", "甲", "a"});
    ::unsetenv("VISUAL");
    EXPECT_EQ(result.status, 0) << result.err;
    // Both writes survive: a has the edited text with CR LF, and c is empty.
    EXPECT_EQ(ReadBytes(Data("Qulan.001")), Jia({kB, {"a", "A\r\nedited", ""}, {"c", "", ""}}));
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Each change that writes over a card keeps it; history lists, shows and brings back what was kept.
TEST_F(CliChangesTest, changesKeepWhatTheyReplace_andHistoryBringsItBack) {
    // The cases run in order on the same folder, each building on the one before: a is set, then
    // renamed to a2, then b and c are written into 乙.
    struct Case {
        std::vector<std::string> change;
        std::string input;
        const char* category;
        const char* card;
        const char* kept;  // the newest version's text
    };
    const Case cases[] = {
        {{"set", "编程资料", "甲", "a"}, "new a", "甲", "a", "A\r\nline"},
        {{"rename", "编程资料", "甲", "a", "a2"}, "", "甲", "a2", "new a"},
        {{"mv", "编程资料", "甲", "b", "编程资料", "乙", "--overwrite"}, "", "乙", "b", "other"},
        {{"cp", "编程资料", "甲", "c", "编程资料", "乙", "--overwrite"}, "", "乙", "c", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.front());
        ASSERT_EQ(Run(c.change, c.input).status, 0);
        const Result listed = Run({"history", "编程资料", c.category, c.card});
        ASSERT_EQ(listed.status, 0) << listed.err;
        // The cp made a new card c in 乙, so nothing was kept and the listing is empty.
        if (c.kept == nullptr) {
            EXPECT_EQ(listed.out, "") << "a new card replaced nothing";
            continue;
        }
        // Each listed version is a tab-separated line, and versions made by these commands carry
        // 命令行 as their source.
        ASSERT_NE(listed.out.find("\t命令行\t"), std::string::npos) << listed.out;
        // The id is the first field of the first line, which holds the newest version.
        const std::string id = listed.out.substr(0, listed.out.find('\t'));
        EXPECT_EQ(Run({"history", "show", id, "--raw"}).out, c.kept);
    }

    // The renamed card's list goes on under its old name; the oldest version goes back, and so can the restore.
    Result listed = Run({"history", "编程资料", "甲", "a2"});
    // a2 has two kept versions, A\r\nline from set and new a from rename, both listed under the
    // name a.
    ASSERT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << listed.out;
    // The last line holds the oldest version; its first 18 characters are the id, the same length
    // as the id used below.
    const std::string oldest = listed.out.substr(listed.out.rfind('\n', listed.out.size() - 2) + 1, 18);
    // Without a target, restore goes to the kept name a, which no longer exists, so it fails.
    ASSERT_EQ(Run({"history", "restore", oldest}).status, 1) << "kept under its old name: the card is not there";
    ASSERT_EQ(Run({"history", "restore", oldest, "编程资料", "甲", "a2"}).status, 0);
    EXPECT_EQ(Run({"show", "编程资料", "甲", "a2", "--raw"}).out, "A\r\nline");
    // The restore is itself kept as a version with the source 恢复, and the list still shows the
    // name a.
    listed = Run({"history", "编程资料", "甲", "a2", "--json"});
    EXPECT_NE(listed.out.find("\"source\":\"恢复\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"name\":\"a\""), std::string::npos) << listed.out;

    // An id that matches nothing fails with status 1.
    const Result unknown = Run({"history", "show", "0123456789abcdef-9"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("没有这个历史版本"), std::string::npos);
    // An unknown category and card list nothing; only the output is checked, not the status.
    EXPECT_EQ(Run({"history", "编程资料", "没有", "卡片"}).out, "") << "nothing kept, nothing listed";
}

}  // namespace
}  // namespace quillet
