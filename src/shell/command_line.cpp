/*
 * Parses the program's arguments into a CommandLine and turns a StartRequest into one
 * tab-separated line and back, so a later start can hand its request to the program already
 * running. ParseCommandLine walks the arguments once and stops at the first error. An option that
 * takes a value reads the following argument only when it does not start with a dash. A later
 * action option replaces an earlier one.
 */
#include "shell/command_line.h"

#include "store/libraries.h"

namespace quillet {
namespace {

constexpr char kSeparator = '\t';

// True for "-" or "/" followed by embedding or automation in any ASCII letter case, e.g.
// "/Automation" or "-EMBEDDING"; a bare "-" is refused by the size check.
bool IsQuietSwitch(const std::string& arg) {
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) {
        return false;
    }
    std::string option = arg.substr(1);
    for (char& c : option) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return option == "embedding" || option == "automation";
}

}  // namespace

std::string StartRequest::Encoded() const {
    // Tabs and line ends cannot be part of a library, category or address given on a command line here.
    auto clean = [](std::string text) {
        for (char& c : text) {
            c = c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
        }
        return text;
    };
    // Field order is action number, library, category, address, data folder; NewCard in library 2
    // with category "x" encodes as "1\t2\tx\t\t".
    return std::to_string(static_cast<int>(action)) + kSeparator + std::to_string(library) + kSeparator +
           clean(category) + kSeparator + clean(address) + kSeparator + clean(dataFolder);
}

std::optional<StartRequest> StartRequest::Decoded(const std::string& line) {
    // Starting with one empty field means n tabs give n+1 fields; an empty line gives one field
    // and is refused below.
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == kSeparator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Four fields from a start of an earlier version, which named no data folder.
    if ((fields.size() != 4 && fields.size() != 5) || fields[0].size() != 1 || fields[0][0] < '0' ||
        fields[0][0] > '4') {
        return std::nullopt;
    }
    StartRequest request;
    // The single digit 0 to 4 maps onto the five actions in their declared order.
    request.action = static_cast<Action>(fields[0][0] - '0');
    request.library = fields[1] == "-1" ? -1 : LibraryNamed(fields[1]);
    request.category = fields[2];
    request.address = fields[3];
    // A four-field line leaves the data folder empty.
    request.dataFolder = fields.size() > 4 ? fields[4] : std::string();
    return request;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // "--new-card --reading" therefore gives NewCard no library, and Reading then replaces the
    // action.
    const auto takesValue = [&](std::size_t i) { return i + 1 < args.size() && !args[i + 1].starts_with("-"); };
    for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (IsQuietSwitch(arg)) {
            line.quiet = true;
        } else if (arg == "--data") {
            if (!takesValue(i)) {
                line.error = "选项 --data 后面缺少文件夹。";
            } else {
                line.dataFolder = args[++i];
            }
        } else if (arg == "--new-card") {
            line.request.action = StartRequest::Action::NewCard;
            if (takesValue(i)) {
                // The category is read only after a library name that LibraryNamed accepted.
                line.request.library = LibraryNamed(args[++i]);
                if (line.request.library < 0) {
                    line.error = "没有这个资料库：" + args[i];
                } else if (takesValue(i)) {
                    line.request.category = args[++i];
                }
            }
        } else if (arg == "--new-site") {
            line.request.action = StartRequest::Action::NewSite;
            if (takesValue(i)) {
                line.request.address = args[++i];
            }
        } else if (arg == "--reading") {
            line.request.action = StartRequest::Action::Reading;
        } else if (arg == "--show") {
            line.request.action = StartRequest::Action::Show;
        } else if (arg == "--hide") {
            line.request.action = StartRequest::Action::Hide;
        } else {
            // Any unknown argument sets the error, which ends the loop.
            line.error = "不认识的选项：" + arg;
        }
    }
    return line;
}

std::string CommandLineUsage() {
    return "用法：quillet [选项]\n"
           "青榆资料夹：程序员的桌面资料卡片夹。程序已经在运行时，选项交给正在运行的程序执行。\n"
           "\n"
           "  --new-card [资料库 [类别]]   打开快速收集窗口，加入新卡片\n"
           "  --new-site [网址]            打开站点收集窗口，填好网址\n"
           "  --reading                    进入阅读模式\n"
           "  --show                       显示程序窗口（默认）\n"
           "  --hide                       隐藏到系统托盘\n"
           "  --data 文件夹                使用这个文件夹中的资料（Qu_data）和设置\n"
           "  --version                    显示版本\n"
           "  -h, --help                   显示本说明\n"
           "\n"
           "资料库：0 到 "
           "3、资料库名称（编程资料、软件资料、我的资料、网络资源）或文件前缀（Qulan、Quuse、Quown、Quweb）\n"
           "资料默认在 ~/.local/share/Quillet 中；程序旁边已有 Qu_data 文件夹时用那一个（便携使用）。\n";
}

}  // namespace quillet
