/*
 * Turns a command's argument list into options and other arguments. ParseArguments is generic:
 * each argument is matched against the caller's table of CliOption entries and sorted into flags,
 * option values or positional arguments in their order. ParseSearch serves the search command only
 * and fills a SearchRequest directly, rejecting unknown options and a second search text. Both
 * treat a bare "--" as the end of options and report failure as nullopt, with a message in the
 * caller's error string.
 */
#include "cli/cli_arguments.h"

#include "cli/terminal_text.h"
#include "store/codec.h"
#include "store/libraries.h"

namespace quillet {

// LibraryNamed gives a negative number for text it does not know, which becomes nullopt; any other
// result is passed on as the library number.
std::optional<int> ParseLibrary(const std::string& text) {
    const int library = LibraryNamed(text);
    return library >= 0 ? std::optional<int>(library) : std::nullopt;
}

// The transparent std::less<> comparator of `values` lets the lookup take a string_view without
// building a string; a found value is copied into the result.
std::optional<std::string> CliArguments::Value(std::string_view option) const {
    const auto found = values.find(option);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::optional<CliArguments> ParseArguments(const std::vector<std::string>& args, std::span<const CliOption> options,
                                           std::string& error) {
    CliArguments parsed;
    // Set by the first "--". After that no argument is matched against the options, and a later
    // "--" is kept as a positional argument.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        const CliOption* option = nullptr;
        // Every entry is checked, and the last one whose name equals the argument wins. Once
        // optionsEnded is set none can match, so the argument falls through to positional.
        for (const CliOption& known : options) {
            option = !optionsEnded && arg == known.name ? &known : option;
        }
        if (!option) {
            parsed.positional.push_back(arg);
        } else if (!option->takesValue) {
            parsed.flags.insert(arg);
        } else if (i + 1 < args.size()) {
            // The value is the next argument whatever it looks like, even "--" or another option's
            // name, and i moves past it. A repeated option keeps its last value: "--address a
            // --address b" leaves b.
            parsed.values[arg] = args[++i];
        } else {
            error = "选项 " + arg + " 后面缺少值。";
            return std::nullopt;
        }
    }
    return parsed;
}

// The search text and its options in any order; nullopt for anything else, with the reason in `error`.
std::optional<SearchCommand> ParseSearch(const std::vector<std::string>& args, std::string& error) {
    SearchCommand command;
    std::optional<std::string> text;
    // The first --lib clears every library from the request so that only named libraries stay;
    // each later --lib adds one more.
    bool librariesGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last has none, so it misses its own branch below;
        // outside "--" it is then reported as an unknown option.
        const bool hasValue = i + 1 < args.size();
        // After "--" the first argument is taken as the text whatever it looks like; once the text
        // is set, the option branches below apply again.
        if (optionsEnded && !text) {
            text = arg;
        } else if (arg == "--by" && hasValue) {
            const std::string& by = args[++i];
            if (by == "name") {
                command.request.by = SearchBy::Name;
            } else if (by == "content") {
                command.request.by = SearchBy::Content;
            } else if (by == "both") {
                command.request.by = SearchBy::Both;
            } else {
                error = "查找方式只能是 name、content 或 both：" + EscapedName(by);
                return std::nullopt;
            }
        } else if (arg == "--lib" && hasValue) {
            const std::optional<int> library = ParseLibrary(args[++i]);
            if (!library) {
                error = "没有这个资料库：" + EscapedName(args[i]);
                return std::nullopt;
            }
            if (!librariesGiven) {
                command.request.libraries.fill(false);
                librariesGiven = true;
            }
            command.request.libraries[static_cast<std::size_t>(*library)] = true;
        } else if (arg == "--category" && hasValue) {
            // Converted into the stored text form straight away, as the search text is at the end.
            command.request.categoryText = ToStoredText(args[++i]);
        } else if (arg == "--save") {
            command.save = true;
        } else if (arg == "--json") {
            command.json = true;
        } else if (arg == "--ignore-case") {
            command.request.ignoreCase = true;
        } else if (arg == "--all-words") {
            command.request.allWords = true;
        } else if (arg.starts_with("--") && !optionsEnded) {
            // Only a bare "--" ends options here. Any longer "--word" is rejected, whereas
            // ParseArguments keeps such a word as a positional argument.
            if (arg.size() == 2) {
                optionsEnded = true;  // what follows is text, even when it starts with "--"
                continue;
            }
            error = "不认识的选项：" + EscapedName(arg);
            return std::nullopt;
        } else if (!text) {
            text = arg;
        } else {
            error = "查找文字只能给出一个。";
            return std::nullopt;
        }
    }
    if (!text) {
        error = "请给出要查找的文字。";
        return std::nullopt;
    }
    command.request.text = ToStoredText(*text);
    return command;
}

}  // namespace quillet
