// What the tool prints for scripts and other programs: JSON listings and exported documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "cli/cli_fixture.h"
#include "store/codec.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::CliTest;
using test::ReadBytes;
using test::Result;
using test::TestFolder;
using test::WriteBytes;

// Runs a Python script on `input` (given as the file in argv[1]); its output, or what went wrong.
std::string Python(const std::string& script, const std::string& input) {
    // The script and its input are written to a temporary folder, and the input's path is passed
    // as argv[1]; 2>&1 merges Python's error output into what is read back.
    TestFolder folder;
    WriteBytes(folder / "input", input);
    WriteBytes(folder / "script.py", script);
    const std::string command =
        "python3 " + (folder / "script.py").string() + " " + (folder / "input").string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // The loop reads until fread returns 0, so output longer than the 4096-byte buffer is gathered
    // in pieces.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // When the exit status is nonzero, the prefix makes the result differ from any expected
    // document, and the failure message then shows Python's own error.
    return status == 0 ? out : "python failed: " + out;
}

// The document as Python's json reads it, written back one way: keys sorted, no escapes beyond JSON's own.
std::string CanonicalJson(const std::string& json) {
    // json.dumps with its default separators writes ", " and ": ", which is the spacing the
    // expected strings use; print adds the trailing newline that each case appends as "\n".
    return Python(
        "import json, sys\n"
        "print(json.dumps(json.load(open(sys.argv[1], encoding='utf-8')), ensure_ascii=False, sort_keys=True))\n",
        json);
}

class CliOutputTest : public CliTest {
protected:
    // Tests reach Qulan.001 through library 0 and Quweb.001 through library 3. Each card is given
    // as name, text, address, and the JSON listings report the third field as "address".
    CliOutputTest() {
        std::filesystem::create_directory(home / "Qu_data");
        // Non-ASCII names and texts go through ToStoredText before writing, but the expected JSON
        // holds them as plain strings. The tab, the quote, the backslash and the CRLF exercise
        // JSON escaping: show gives "x\ny", and with --raw it keeps "x\r\ny".
        WriteBytes(Data("Qulan.001"), CategoryBytes(ToStoredText("编程"), {{"Qt tab\there", "信号 and slots", ""},
                                                                           {ToStoredText("引号\"\\"), "x\r\ny", ""}}));
        WriteBytes(Data("Quweb.001"), CategoryBytes("web", {{"qt", ToStoredText("主页"), "http://qt.example"}}));
    }
};

TEST_F(CliOutputTest, everyListing_isOneJsonDocumentWithPlainStrings) {
    struct Case {
        std::vector<std::string> args;
        std::string json;  // canonical
    };
    // Empty results are still one document ("[]"), and stats lists libraries that have no cards
    // with a zero count and an empty category list.
    const Case cases[] = {
        {{"categories", "0", "--json"}, R"([{"cards": 2, "file": "Qulan.001", "name": "编程"}])"},
        {{"categories", "1", "--json"}, "[]"},
        {{"cards", "0", "编程", "--json"}, R"([{"name": "Qt tab\there"}, {"name": "引号\"\\"}])"},
        {{"cards", "3", "web", "--json"}, R"([{"address": "http://qt.example", "name": "qt"}])"},
        {{"show", "0", "编程", "引号\"\\", "--json"},
         R"({"category": "编程", "library": "编程资料", "name": "引号\"\\", "text": "x\ny"})"},
        {{"show", "0", "编程", "引号\"\\", "--json", "--raw"},
         R"({"category": "编程", "library": "编程资料", "name": "引号\"\\", "text": "x\r\ny"})"},
        {{"show", "3", "web", "qt", "--json"},
         R"({"address": "http://qt.example", "category": "web", "library": "网络资源", "name": "qt", "text": "主页"})"},
        {{"search", "qt", "--ignore-case", "--json"},
         R"([{"category": "编程", "library": "编程资料", "name": "Qt tab\there"}, )"
         R"({"address": "http://qt.example", "category": "web", "library": "网络资源", "name": "qt"}])"},
        {{"search", "nothing", "--json"}, "[]"},
        {{"stats", "--json"},
         R"([{"cards": 2, "categories": [{"cards": 2, "file": "Qulan.001", "name": "编程"}], "library": "编程资料"}, )"
         R"({"cards": 0, "categories": [], "library": "软件资料"}, {"cards": 0, "categories": [], "library": "我的资料"}, )"
         R"({"cards": 1, "categories": [{"cards": 1, "file": "Quweb.001", "name": "web"}], "library": "网络资源"}])"},
        {{"trash", "list", "--json"}, "[]"},
    };
    // SCOPED_TRACE labels each failure with the arguments of its case, because every case runs
    // inside the same test.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(CanonicalJson(result.out), c.json + "\n");
    }

    // After rm the card sits in the trash. The entry is matched only up to the opening quote of
    // "id", so the id's value is never compared; sort_keys puts cardCount, cards, category,
    // damaged and id next to each other.
    ASSERT_EQ(Run({"rm", "0", "编程", "Qt tab\there"}).status, 0);
    const std::string trash = CanonicalJson(Run({"trash", "list", "--json"}).out);
    EXPECT_NE(trash.find(R"("cardCount": 1, "cards": ["Qt tab\there"], "category": "编程", "damaged": false, )"
                         R"("id": ")"),
              std::string::npos)
        << trash;
}

// Reference documents are read from the QUILLET_TEST_DATA folder and compared byte for byte with
// what the tool prints.
std::string Expected(const char* name) { return ReadBytes(std::filesystem::path(QUILLET_TEST_DATA) / name); }

class CliExportTest : public CliTest {
protected:
    CliExportTest() {
        std::filesystem::create_directory(home / "Qu_data");
        // The texts carry CRLF line ends, a line starting with "#", literal markup with an entity,
        // code, a triple-backtick line and an empty text, so each export format has to keep them
        // as text.
        WriteBytes(
            Data("Qulan.001"),
            CategoryBytes(ToStoredText("笔记"),
                          {{ToStoredText("说明"), ToStoredText("第一行\r\n# 不是标题\r\n\r\n第二段 <b>&amp;</b>"), ""},
                           {ToStoredText("代码"), "int main() {\r\n    return 0;\r\n}\r\n", ""},
                           {ToStoredText("反引号"), "x = 1;\r\n```\r\ny = 2;", ""},
                           {ToStoredText("空"), "", ""}}));
        // The second category adds an address containing "&", a card named "<script>" and an
        // address with the javascript: scheme, for the HTML checks below.
        WriteBytes(Data("Quweb.001"), CategoryBytes(ToStoredText("站点"), {{ToStoredText("青榆"), ToStoredText("主页"),
                                                                            "http://example.org/?a=1&b=2"},
                                                                           {"<script>", "x", "javascript:alert(1)"}}));
    }
};

TEST_F(CliExportTest, categoryAsMarkdownHtmlAndText_matchesTheExpectedDocuments) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {{"export", "0", "笔记"}, "notes.md"},
        {{"export", "0", "笔记", "--format", "html"}, "notes.html"},
        {{"export", "0", "笔记", "--format", "txt"}, "notes.txt"},
        {{"export", "3", "站点", "--format", "md"}, "sites.md"},
        {{"export", "3", "--format", "html"}, "sites.html"},  // the whole library: a heading per category
    };
    // Each output must equal its reference file exactly, with no canonicalisation as in the JSON
    // test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, Expected(c.expected));
    }
}

// Every element closed in order, and every card's text there as text.
TEST_F(CliExportTest, html_parsesAndHoldsEveryText) {
    // The parser decodes character references (convert_charrefs). A card text such as
    // "<b>&amp;</b>" therefore appears in the joined data only if the export escaped it, and not
    // if it was emitted as markup.
    struct Case {
        const char* library;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"0", {"第二段 <b>&amp;</b>", "    return 0;\n}", "```", "说明"}},
        {"3", {"<script>", "主页", "javascript:alert(1)", "http://example.org/?a=1&b=2"}},
    };
    for (const Case& c : cases) {
        const std::string html = Run({"export", c.library, "--format", "html"}).out;
        // Void elements are never pushed, each end tag must close the most recently opened
        // element, and anything still open at the end fails. A failed assertion turns the result
        // into "python failed: …", so the searches below fail and print it.
        const std::string text = Python(
            "import sys\n"
            "from html.parser import HTMLParser\n"
            "VOID = {'meta', 'br', 'hr', 'img', 'link', 'input'}\n"
            "class Check(HTMLParser):\n"
            "    def __init__(self):\n"
            "        super().__init__(convert_charrefs=True)\n"
            "        self.open, self.text = [], []\n"
            "    def handle_starttag(self, tag, attrs):\n"
            "        if tag not in VOID: self.open.append(tag)\n"
            "    def handle_endtag(self, tag):\n"
            "        assert self.open and self.open.pop() == tag, tag\n"
            "    def handle_data(self, data): self.text.append(data)\n"
            "parser = Check()\n"
            "parser.feed(open(sys.argv[1], encoding='utf-8').read())\n"
            "parser.close()\n"
            "assert not parser.open, parser.open\n"
            "print(''.join(parser.text))\n",
            html);
        // The joined character data is searched for each expected text; "    return 0;\n}" also
        // shows that CRLF became a bare newline.
        for (const std::string& expected : c.texts) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
        // This holds for both libraries, including the one whose card's address uses the
        // javascript: scheme.
        EXPECT_EQ(html.find("href=\"javascript"), std::string::npos) << "only harmless addresses become links";
    }
}

TEST_F(CliExportTest, intoAFolder_writesOneFilePerCategory) {
    // The "/" in this category name cannot go into a file name, and the check below shows it
    // becoming "／" in the file name while the heading inside keeps "a/b".
    WriteBytes(Data("Qulan.002"), CategoryBytes("a/b", {{"x", "y", ""}}));
    TestFolder out;
    const Result result = Run({"export", "0", "-o", out.Path().string(), "--format", "txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(out / "笔记.txt"), Expected("notes.txt"));
    EXPECT_EQ(ReadBytes(out / "a／b.txt"), "a/b\n====================\n\n■ x\ny\n\n");
    // An unknown format exits with 2, which the tests keep apart from the status 1 of the refusals
    // below.
    EXPECT_EQ(Run({"export", "0", "--format", "pdf"}).status, 2);
    // Names that give one file name each get a file of their own.
    WriteBytes(Data("Qulan.003"), CategoryBytes(ToStoredText("a／b"), {{"x", "other", ""}}));
    WriteBytes(Data("Qulan.004"), CategoryBytes("..", {{"x", "dots", ""}}));
    WriteBytes(Data("Qulan.005"), CategoryBytes("_.", {{"x", "underscore", ""}}));
    TestFolder again;
    ASSERT_EQ(Run({"export", "0", "-o", again.Path().string(), "--format", "txt"}).status, 0);
    EXPECT_EQ(ReadBytes(again / "a／b.txt"), "a/b\n====================\n\n■ x\ny\n\n");
    EXPECT_NE(ReadBytes(again / "a／b (2).txt").find("other"), std::string::npos);
    EXPECT_NE(ReadBytes(again / "_..txt").find("dots"), std::string::npos);
    EXPECT_NE(ReadBytes(again / "_. (2).txt").find("underscore"), std::string::npos);
    // Into a folder that is not there: said so, nothing made.
    for (const std::string& missing : {(again / "missing/").string(), (again / "missing" / "x.md").string()}) {
        const Result result = Run({"export", "0", "-o", missing});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("请先建立这个文件夹"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(again / "missing"));
    // Nor over the settings file beside the data folder.
    WriteBytes(home / "Quillet.tmp", "settings");
    EXPECT_EQ(Run({"export", "0", "笔记", "-o", (home / "Quillet.tmp").string()}).status, 1);
    EXPECT_EQ(ReadBytes(home / "Quillet.tmp"), "settings");
    // Never into the data folder, where a document named like a category would replace it.
    const std::string category = ReadBytes(Data("Qulan.002"));
    const Result inside = Run({"export", "0", "笔记", "-o", Data("Qulan.002").string()});
    EXPECT_EQ(inside.status, 1);
    EXPECT_EQ(ReadBytes(Data("Qulan.002")), category);
    // A category name that is not in the library also gives status 1.
    EXPECT_EQ(Run({"export", "0", "无"}).status, 1);
}

}  // namespace
}  // namespace quillet
