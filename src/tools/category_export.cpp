/*
 * Turns cards grouped into ExportSections into one Markdown, HTML or plain-text document, and
 * picks formats and file names for an export. ExportDocument chooses a writer. Each writer puts
 * out the title, then, for each section, an optional heading that moves the card headings one
 * level down. Under each card heading it writes the card's name, its address when the library is
 * the web library, and its content converted by Utf8Lines. Markdown escapes text so that it stays
 * literal and fences content that LooksLikeCode. HTML escapes everything and adds a contents list
 * whose anchors match the articles. ExportFileName and UniqueFileName build one distinct name per
 * file.
 */
#include "tools/category_export.h"

#include <algorithm>

#include "store/card_text.h"
#include "store/codec.h"
#include "store/libraries.h"

namespace quillet {
namespace {

// UTF-8 with LF line ends, as other programs on Linux expect.
std::string Utf8Lines(std::string_view stored) { return ExportFileBytes(std::string(stored), false); }

// Splits on LF only. A trailing newline gives a final empty piece, and empty text gives one empty
// line: "a\n" yields {"a", ""}.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A text is code when a third of its lines look like code: indented, ending as statements and blocks end, or
// starting as comments, includes and shell prompts do.
bool LooksLikeCode(std::string_view text) {
    // Lines holding only spaces and tabs are not counted. For example, three non-blank lines with
    // one ending in ';' give 1*3 >= 3, so the text is code.
    int lines = 0;
    int codeLines = 0;
    for (std::string_view line : SplitLines(text)) {
        const std::size_t last = line.find_last_not_of(" \t");
        if (last == std::string_view::npos) {
            continue;
        }
        ++lines;
        const char end = line[last];
        const bool code = line.starts_with("    ") || line.starts_with('\t') || end == ';' || end == '{' ||
                          end == '}' || line.starts_with("#include") || line.starts_with("//") ||
                          line.starts_with("/*") || line.starts_with("$ ") || line.starts_with("def ") ||
                          line.starts_with("import ");
        codeLines += code ? 1 : 0;
    }
    // The check lines > 0 means an all-blank text is never code.
    return lines > 0 && codeLines * 3 >= lines;
}

bool IsLinkable(std::string_view address) {
    std::string lower(address.substr(0, 8));
    std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("ftp://") ||
           lower.starts_with("mailto:") || lower.starts_with("file://");
}

// Used for titles, headings and names, which must stay on one line: line breaks become spaces and
// markup characters get a backslash.
void AppendMarkdownInline(std::string_view text, std::string& out) {
    for (const char c : text) {
        if (std::string_view("\\`*_[]<>#|&").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
}

void AppendMarkdownText(std::string_view text, std::string& out) {
    // Text that is empty or holds only spaces and newlines writes nothing, not even a blank line;
    // tabs count as text.
    if (text.find_first_not_of(" \n") == std::string_view::npos) {
        return;
    }
    if (LooksLikeCode(text)) {
        // Longer than any run of backticks inside, so that none of them ends the block.
        std::size_t longest = 0;
        // For example, a run of four backticks gives a five-backtick fence; text with no backticks
        // gets the minimum of three.
        for (std::size_t run = 0, i = 0; i < text.size(); ++i) {
            run = text[i] == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
        out += fence + '\n';
        out += text;
        // The closing fence must begin its own line.
        out += text.ends_with('\n') ? "" : "\n";
        out += fence + "\n\n";
        return;
    }
    // Trailing newlines would only add empty lines before the paragraph's closing blank line.
    while (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // A line that would start a heading, quote, list or table is plain text here.
        const std::size_t first = line.find_first_not_of(' ');
        // Only the first non-space character is escaped, after the indentation: "  - item" becomes
        // "  \- item".
        if (first != std::string_view::npos && std::string_view("#>-+|=").find(line[first]) != std::string_view::npos) {
            out.append(line.substr(0, first));
            out += '\\';
            line.remove_prefix(first);
        }
        // Nothing in a card's text becomes markup or an HTML tag.
        for (const char c : line) {
            if (std::string_view("\\<&*_`[]").find(c) != std::string_view::npos) {
                out += '\\';
            }
            out += c;
        }
        // The two spaces are written only when both this line and the next have text; before an
        // empty line, the blank line ends the paragraph anyway.
        const bool nextHasText = i + 1 < lines.size() && !lines[i + 1].empty();
        out += !line.empty() && nextHasText ? "  \n" : "\n";  // two blanks: the line break stays
    }
    // The blank line closes the paragraph.
    out += '\n';
}

// Escapes the characters that matter both in element content and in double-quoted attribute
// values.
void AppendHtml(std::string_view text, std::string& out) {
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

// The title is a level-1 heading. Cards are "##", or "###" under a section's "##" heading.
std::string Markdown(int library, std::string_view title, std::span<const ExportSection> sections) {
    std::string out = "# ";
    AppendMarkdownInline(title, out);
    out += "\n\n";
    for (const ExportSection& section : sections) {
        std::string level = "##";
        if (!section.heading.empty()) {
            out += "## ";
            AppendMarkdownInline(section.heading, out);
            out += "\n\n";
            level = "###";
        }
        for (std::size_t i = 0; i < section.cards.Size(); ++i) {
            const CardRecord& card = section.cards.At(i);
            const std::string name = ToUtf8(card.name);
            const std::string address = ToUtf8(card.address);
            out += level + ' ';
            if (library == kWebLibrary && IsLinkable(address)) {
                out += '[';
                AppendMarkdownInline(name, out);
                out += "](<" + address.substr(0, address.find_first_of("<> \n")) + ">)";
            } else {
                AppendMarkdownInline(name, out);
            }
            out += "\n\n";
            // A web address that cannot be a link, such as one without a scheme, is written as
            // text under the heading.
            if (library == kWebLibrary && !address.empty() && !IsLinkable(address)) {
                AppendMarkdownText(address, out);
            }
            AppendMarkdownText(Utf8Lines(card.content), out);
        }
    }
    return out;
}

// Shared head: the title and body follow in Html.
constexpr std::string_view kHtmlHead =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta name=\"generator\" content=\"青榆资料夹\">\n"
    "<style>\n"
    "body { font-family: sans-serif; max-width: 60em; margin: auto; padding: 1em; line-height: 1.5; }\n"
    "pre { white-space: pre-wrap; overflow-wrap: anywhere; background: #f4f4f4; padding: 0.5em; }\n"
    "@media (prefers-color-scheme: dark) { body { background: #1e1e1e; color: #ddd; } "
    "pre { background: #2a2a2a; } a { color: #8ab4f8; } }\n"
    "</style>\n";

std::string Html(int library, std::string_view title, std::span<const ExportSection> sections) {
    std::string out(kHtmlHead);
    out += "<title>";
    AppendHtml(title, out);
    out += "</title>\n</head>\n<body>\n<h1>";
    AppendHtml(title, out);
    out += "</h1>\n<nav>\n<h2>目录</h2>\n<ul>\n";
    // The third card of the second section is "c2-3". Section ids are "c2", so the two kinds never
    // collide.
    auto anchor = [](std::size_t section, std::size_t card) {
        return "c" + std::to_string(section + 1) + "-" + std::to_string(card + 1);
    };
    // Contents list: a headed section nests its cards' links in a sublist, while cards of a
    // section without a heading sit at the top level.
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const ExportSection& section = sections[s];
        if (!section.heading.empty()) {
            out += "<li><a href=\"#c" + std::to_string(s + 1) + "\">";
            AppendHtml(section.heading, out);
            out += "</a>\n<ul>\n";
        }
        for (std::size_t i = 0; i < section.cards.Size(); ++i) {
            out += "<li><a href=\"#" + anchor(s, i) + "\">";
            AppendHtml(ToUtf8(section.cards.NameAt(i)), out);
            out += "</a></li>\n";
        }
        if (!section.heading.empty()) {
            out += "</ul></li>\n";
        }
    }
    out += "</ul>\n</nav>\n";
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const ExportSection& section = sections[s];
        std::string level = "h2";
        if (!section.heading.empty()) {
            out += "<section id=\"c" + std::to_string(s + 1) + "\">\n<h2>";
            AppendHtml(section.heading, out);
            out += "</h2>\n";
            level = "h3";
        }
        for (std::size_t i = 0; i < section.cards.Size(); ++i) {
            const CardRecord& card = section.cards.At(i);
            const std::string address = ToUtf8(card.address);
            out += "<article id=\"" + anchor(s, i) + "\">\n<" + level + ">";
            AppendHtml(ToUtf8(card.name), out);
            out += "</" + level + ">\n";
            // Addresses are shown only for the web library; the link's href is escaped like its
            // text.
            if (library == kWebLibrary && !address.empty()) {
                out += "<p>";
                if (IsLinkable(address)) {
                    out += "<a href=\"";
                    AppendHtml(address, out);
                    out += "\">";
                    AppendHtml(address, out);
                    out += "</a>";
                } else {
                    AppendHtml(address, out);
                }
                out += "</p>\n";
            }
            // Content sits in <pre> so its line breaks stay; empty content gets no <pre> at all.
            const std::string text = Utf8Lines(card.content);
            if (!text.empty()) {
                out += "<pre>";
                AppendHtml(text, out);
                out += "</pre>\n";
            }
            out += "</article>\n";
        }
        if (!section.heading.empty()) {
            out += "</section>\n";
        }
    }
    out += "</body>\n</html>\n";
    return out;
}

// Title and section headings go out unconverted, while names, addresses and content pass through
// ToUtf8 or Utf8Lines.
std::string Text(int library, std::string_view title, std::span<const ExportSection> sections) {
    std::string out(title);
    out += "\n====================\n\n";
    for (const ExportSection& section : sections) {
        if (!section.heading.empty()) {
            out += "【" + section.heading + "】\n\n";
        }
        for (std::size_t i = 0; i < section.cards.Size(); ++i) {
            const CardRecord& card = section.cards.At(i);
            std::string name = ToUtf8(card.name);
            // Names are kept on the one line that starts with the marker.
            std::ranges::replace_if(
                name, [](char c) { return c == '\n' || c == '\r'; }, ' ');
            out += "■ " + name;
            if (library == kWebLibrary && !card.address.empty()) {
                out += "  <" + ToUtf8(card.address) + ">";
            }
            std::string text = Utf8Lines(card.content);
            // Content "abc" gives "\nabc\n\n", and empty content gives "\n\n", so each card ends
            // with one blank line.
            out += "\n" + text + (text.empty() || text.ends_with('\n') ? "\n" : "\n\n");
        }
    }
    return out;
}

}  // namespace

// Any other name gives nullopt.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
    if (name == "md" || name == "markdown") {
        return ExportFormat::Markdown;
    }
    if (name == "html") {
        return ExportFormat::Html;
    }
    if (name == "txt" || name == "text") {
        return ExportFormat::Text;
    }
    return std::nullopt;
}

// The extension is lowercased for A–Z only, so "Notes.MD" is Markdown. ".htm" is added to the HTML
// names, and a file without an extension gives nullopt.
std::optional<ExportFormat> ExportFormatOfFile(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (extension == ".htm") {
        return ExportFormat::Html;
    }
    return extension.size() > 1 ? ExportFormatNamed(std::string_view(extension).substr(1)) : std::nullopt;
}

std::string_view ExportExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Markdown:
            return ".md";
        case ExportFormat::Html:
            return ".html";
        case ExportFormat::Text:
            return ".txt";
    }
    // Reached only for a value outside the enum.
    return ".txt";
}

std::string ExportDocument(ExportFormat format, int library, std::string_view title,
                           std::span<const ExportSection> sections) {
    switch (format) {
        case ExportFormat::Markdown:
            return Markdown(library, title, sections);
        case ExportFormat::Html:
            return Html(library, title, sections);
        case ExportFormat::Text:
            return Text(library, title, sections);
    }
    return {};
}

// Control bytes are dropped, and '/' becomes a full-width solidus of three bytes. Once 200 bytes
// are reached, copying stops at the next byte that starts a character, so a multibyte character is
// never split; the name can therefore end a few bytes past 200.
std::string ExportFileName(std::string_view utf8CategoryName, ExportFormat format) {
    constexpr std::size_t kLongestName = 200;  // bytes, well within a file name's 255 with the extension
    std::string name;
    for (std::size_t i = 0; i < utf8CategoryName.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8CategoryName[i]);
        if (byte < 0x20 || byte == 0x7F) {
            continue;
        }
        // Whole characters only: a continuation byte never starts the cut-off part.
        if (name.size() >= kLongestName && (byte & 0xC0) != 0x80) {
            break;
        }
        name += byte == '/' ? std::string("／") : std::string(1, static_cast<char>(byte));
    }
    // A leading dot would hide the file, and an empty or all-space name is replaced by a fixed
    // default.
    if (name.starts_with('.')) {
        name[0] = '_';
    }
    if (name.empty() || name.find_first_not_of(' ') == std::string::npos) {
        name = "未命名";
    }
    return name + std::string(ExportExtension(format));
}

// The stem ends at the last dot, unless there is none or it is the first character. If "notes.md"
// is already taken, this tries "notes (2).md", then "notes (3).md"; the name returned is added to
// taken.
std::string UniqueFileName(const std::string& fileName, std::set<std::string>& taken) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t stemEnd = dot == std::string::npos || dot == 0 ? fileName.size() : dot;
    std::string name = fileName;
    for (int number = 2; !taken.insert(name).second; ++number) {
        name = fileName.substr(0, stemEnd) + " (" + std::to_string(number) + ")" + fileName.substr(stemEnd);
    }
    return name;
}

}  // namespace quillet
