/*
 * Runs the command-line tool over the data folder. Run checks that every argument is UTF-8 and
 * takes an optional leading --home folder. It looks the command up in the table that Commands
 * returns, parses its options, and checks the argument count, the library and any precheck. It
 * then reads standard input when the command needs it and takes the data folder as the row's
 * Access says; only after all that does it call the row's handler. Handlers share the Cli's state:
 * m_library from the first argument, m_raw, m_content, m_search, and the m_listFailed and
 * m_recoveryFailed flags that List and TakeFolder raise. Reading commands print escaped lines or a
 * JSON document; changing commands hand off to a CardChanges built by Changes.
 */
#include "cli/cli.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <iterator>
#include <optional>

#include "cli/card_changes.h"
#include "cli/cli_arguments.h"
#include "cli/external_editor.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "store/atomic_file.h"
#include "store/backup_file.h"
#include "store/backup_import.h"
#include "store/card_history.h"
#include "store/card_search.h"
#include "store/card_store.h"
#include "store/card_text.h"
#include "store/codec.h"
#include "store/conflict_copies.h"
#include "store/data_folder.h"
#include "store/program_folder.h"
#include "store/recycle_bin.h"
#include "store/search_results.h"
#include "store/statistics.h"
#include "store/version_restore.h"
#include "tools/category_export.h"
#include "tools/favorites_exchange.h"

namespace quillet {
namespace {

// Exit statuses: done and refused match the 0 and 1 that CardChanges returns, and kUsage (2) marks
// wrong usage. Some kUsage paths print the whole usage text through Usage; others print only a
// message, such as an unknown library.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
// How long a writing command waits for another holder of the data-folder lock before TakeFolder
// gives up with the store's error; readers never wait.
constexpr int kLockPatienceMs = 5000;

// Usage prints this head, then each command's usage lines in table order, then the foot; all of it
// goes to standard error.
constexpr std::string_view kUsageHead = "用法：quillet-cli [--home 文件夹] 命令 ...\n";
constexpr std::string_view kUsageFoot =
    "名称中的控制字符和反斜杠显示为 \\n、\\t、\\xHH 这样的转义形式；--json 的输出是一个 UTF-8 的 JSON 文档，不转义。\n"
    "资料库：0 到 3、资料库名称（编程资料、软件资料、我的资料、网络资源）或文件前缀（Qulan、Quuse、Quown、Quweb）\n";

class Cli final {
public:
    Cli(std::istream& in, std::ostream& out, std::ostream& err) : m_in(in), m_out(out), m_err(err) {}

    // The order matters. The UTF-8 check comes first, so no command ever sees broken text. --home
    // is taken only as the first two arguments, so a --home given after the command goes to that
    // command's parser. --version and an empty command line are answered before the folder check,
    // so they work even with a wrong --home.
    int Run(std::vector<std::string> args) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (!IsValidUtf8(args[i])) {
                // Arguments are counted from 1 over the whole command line, --home and the command
                // name included.
                m_err << "第 " << i + 1 << " 个参数不是有效的 UTF-8 文本，没有执行。\n";
                return kUsage;
            }
        }
        std::filesystem::path home;
        // --home needs its value: with ["--home"] alone the size is 1, so it is not taken as the
        // option; it falls to the command lookup, finds no such command and prints the usage text.
        const bool homeGiven = args.size() >= 2 && args[0] == "--home";
        if (homeGiven) {
            home = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else {
            // The default folder is not checked for existence here; only a folder given with
            // --home is.
            home = DefaultProgramFolder();
        }
        if (args.size() == 1 && args[0] == "--version") {
            m_out << "quillet-cli " << QUILLET_VERSION << '\n';
            return kDone;
        }
        if (args.empty()) {
            return Usage();
        }
        // Said plainly, not as a lock file that cannot be made: a mistyped --home is the usual cause. The
        // per-user folder is made by the first write.
        if (std::error_code error; homeGiven && !std::filesystem::is_directory(home, error)) {
            m_err << "程序文件夹“" << home.string() << "”不存在\n";
            return kRefused;
        }
        m_store.SetProgramFolder(home);
        // Commands are matched by exact name; an unknown name prints the usage text and returns 2.
        const auto command = std::ranges::find(Commands(), std::string_view(args[0]), &Command::name);
        if (command == Commands().end()) {
            return Usage();
        }
        args.erase(args.begin());
        std::string error;
        std::optional<CliArguments> parsed;
        // search has its own parser, which fills m_search. A successful search parse yields an
        // empty CliArguments, so no positional arguments or options reach the later checks. The
        // count check below skips search, whose positional list is always empty.
        if (command->name == "search") {
            m_search = ParseSearch(args, error);
            parsed = m_search ? std::optional<CliArguments>(CliArguments{}) : std::nullopt;
        } else {
            parsed = ParseArguments(args, command->options, error);
        }
        if (!parsed) {
            m_err << error << '\n';
            return Usage();
        }
        const CliArguments& arguments = *parsed;
        // For each other command the positional count must lie within the row's bounds; kAny as
        // the maximum never refuses.
        if (!m_search && (arguments.positional.size() < command->minArguments ||
                          arguments.positional.size() > command->maxArguments)) {
            return Usage();
        }
        // Each row flagged library has minArguments of at least 1, so positional[0] exists once
        // the count check has passed.
        if (command->library) {
            const std::optional<int> library = ParseLibrary(arguments.positional[0]);
            if (!library) {
                m_err << "没有这个资料库：" << EscapedName(arguments.positional[0]) << '\n';
                return kUsage;
            }
            // m_library is set before the precheck because prechecks such as AddressOnlyForSites
            // compare against it.
            m_library = *library;
        }
        if (command->precheck) {
            // A precheck returns 0 to let the command run; any other value is returned as the exit
            // status, before input is read or the lock is taken.
            if (const int refused = (this->*command->precheck)(arguments)) {
                return refused;
            }
        }
        // m_raw is set before ReadInput, which passes it to StoredLineEnds; show and history show
        // read it later as well.
        m_raw = arguments.Has("--raw");
        // The text comes first: a slow standard input must not keep the folder locked.
        if (command->readsInput && !ReadInput(m_content)) {
            return kUsage;
        }
        // The row's access function chooses Reads, Writes or Creates, and may look at the
        // arguments (restore --dry-run, trash list, history restore) or at the parsed search
        // (--save). Only a failure to get a writer's lock refuses here. A failed recovery of
        // interrupted work is printed and remembered in m_recoveryFailed, but the command still
        // runs.
        if (StoreError refused = TakeFolder(command->access(*this, arguments), command->name)) {
            m_err << refused.Message() << '\n';
            return kRefused;
        }
        // The handler runs with the folder taken as chosen above and returns the exit status.
        return (this->*command->run)(arguments);
    }

private:
    // What a command does to the data folder.
    enum class Access {
        Reads,    // reads files as their last writer left them
        Writes,   // holds the lock while it runs (a backup too: nobody writes while it reads)
        Creates,  // writes, and makes the data folder first when there is none
    };

    // One row of the command table. Commands fills it with designated initializers, so unset
    // fields keep these defaults: a row without .library takes no library argument, one without
    // counts takes no positional arguments, and one without precheck skips that step.
    struct Command {
        std::string_view name;
        std::string_view usage;  // its lines of the usage text
        std::size_t minArguments = 0;
        std::size_t maxArguments = 0;
        bool library = false;     // the first argument names a library
        bool readsInput = false;  // the card's text comes from standard input
        // The options handed to ParseArguments for this command; an empty span is passed when the
        // row names none.
        std::span<const CliOption> options = {};
        // A function rather than a fixed value, so the lock a command takes can depend on its
        // arguments or on the parsed search command.
        Access (*access)(const Cli& cli, const CliArguments& arguments) = nullptr;
        // The handler Run calls last, after input is read and the folder is taken.
        int (Cli::*run)(const CliArguments& arguments) = nullptr;
        // Refuses wrong usage that the counts cannot see, before anything is read or locked; 0 lets it run.
        int (Cli::*precheck)(const CliArguments& arguments) = nullptr;
    };

    // The second field is true for the options that take a value, which are the ones read with
    // Value: --address, --format, -o, --output and --by.
    static constexpr CliOption kRawOption[] = {{"--raw"}};
    static constexpr CliOption kJsonOption[] = {{"--json"}};
    static constexpr CliOption kShowOptions[] = {{"--raw"}, {"--json"}};
    static constexpr CliOption kAddOptions[] = {{"--raw"}, {"--address", true}};
    static constexpr CliOption kRestoreOptions[] = {{"--overwrite"}, {"--dry-run"}};
    static constexpr CliOption kOverwriteOption[] = {{"--overwrite"}};
    static constexpr CliOption kExportOptions[] = {{"--format", true}, {"-o", true}, {"--output", true}};
    static constexpr CliOption kOrderOptions[] = {{"--by", true}, {"--reverse"}};
    // The largest size_t, so the maximum-count check never refuses; rows using it rely on
    // minArguments alone.
    static constexpr std::size_t kAny = static_cast<std::size_t>(-1);
    // Fixed access for rows whose access never depends on the arguments.
    static Access Reading(const Cli&, const CliArguments&) { return Access::Reads; }
    static Access Writing(const Cli&, const CliArguments&) { return Access::Writes; }
    static Access Creating(const Cli&, const CliArguments&) { return Access::Creates; }

    // Every command of the tool: a new command is one row and one handler.
    static std::span<const Command> Commands();

    // Writers wait a moment for each other and hold the lock while they run; the program holds it for its whole
    // run. A reader takes it only if it can at once, and then finishes interrupted work.
    StoreError TakeFolder(Access access, std::string_view command) {
        // The holder string names the tool and the command, e.g. "quillet-cli add", and is passed
        // to the store with the lock.
        const std::string holder = "quillet-cli " + std::string(command);
        // A reader's lock attempt passes no wait, and its result is not checked, so a reader runs
        // whether or not it got the lock. HoldsDataLock below tells which case happened.
        if (access == Access::Reads) {
            m_store.AcquireDataLock(holder);
        } else {
            // Creates first makes the per-user program folder and the data folder, so a command
            // such as new-category works on a first run. Errors from create_directories are
            // ignored here.
            if (access == Access::Creates) {
                std::error_code ignored;
                std::filesystem::create_directories(m_store.ProgramFolder(), ignored);  // the per-user folder
                m_store.EnsureDataFolder();
            }
            // Writers wait up to kLockPatienceMs (5000 ms) with Hold::Brief; on failure the error
            // goes back to Run, which prints it and returns 1 without running the handler.
            if (StoreError error = m_store.AcquireDataLock(holder, DataFolderLock::Hold::Brief,
                                                           std::chrono::milliseconds(kLockPatienceMs))) {
                return error;
            }
        }
        // Recovery runs only when this run holds the lock, for readers and writers alike. Its
        // failure is printed, and check later reports status 1 for it.
        if (m_store.HoldsDataLock()) {
            if (StoreError error = m_store.RecoverInterruptedWork()) {
                m_err << error.Message() << '\n';
                m_recoveryFailed = true;
            }
        }
        // An empty StoreError lets Run call the handler.
        return {};
    }

    // The library's categories; a folder that cannot be listed is reported and counts as a failure.
    std::vector<CategoryInfo> List() {
        // m_listFailed is never cleared. Once any List call in this run fails, Categories,
        // StatsAsJson and Export return 1, whatever else they manage to print.
        StoreError listError;
        std::vector<CategoryInfo> list =
            ReadCategoryList(m_store.CategoryFolder(), m_library, HeaderCheck::Check, &listError);
        if (listError) {
            m_err << listError.Message() << '\n';
            m_listFailed = true;
        }
        return list;
    }

    // Always returns kUsage (2), so callers can return its result directly.
    int Usage() {
        m_err << kUsageHead;
        for (const Command& command : Commands()) {
            m_err << command.usage;
        }
        m_err << kUsageFoot;
        return kUsage;
    }

    // A category file whose header cannot be read still gets an entry in JSON, with its file name
    // and error; in plain output it appears only as a message on standard error. The other
    // categories are listed either way, and the status becomes 1. Plain lines are: file name, tab,
    // card count, tab, category name, with names escaped.
    int Categories(const CliArguments& arguments) {
        int status = kDone;
        const std::vector<CategoryInfo> list = List();
        std::optional<JsonWriter> json;
        if (arguments.Has("--json")) {
            json.emplace(m_out);
            json->BeginArray();
        }
        for (const CategoryInfo& info : list) {
            if (info.error) {
                m_err << info.error.Message() << '\n';
                status = kRefused;
                if (json) {
                    json->BeginObject();
                    json->Field("file", info.file.filename().string());
                    json->Field("error", info.error.Message());
                    json->EndObject();
                }
                continue;
            }
            if (json) {
                json->BeginObject();
                json->Field("file", info.file.filename().string());
                json->StoredField("name", info.name);
                json->Field("cards", info.cardCount);
                json->EndObject();
                continue;
            }
            m_out << EscapedName(info.file.filename().string()) << '\t' << info.cardCount << '\t'
                  << EscapedName(ToUtf8(info.name)) << '\n';
        }
        if (json) {
            json->EndArray();
        }
        // A failure to list the folder itself outweighs the per-file status.
        return m_listFailed ? kRefused : status;
    }

    // The first readable category of that name in list order.
    std::optional<std::filesystem::path> FindCategory(const std::string& utf8Name) {
        const std::string name = ToStoredText(utf8Name);
        for (const CategoryInfo& info : List()) {
            if (!info.error && info.name == name) {
                return info.file;
            }
        }
        m_err << "没有这个类别：" << EscapedName(utf8Name) << '\n';
        return std::nullopt;
    }

    // Loads the category; cards read before damage are kept, and the damage is reported.
    bool LoadCategory(const std::filesystem::path& file, CardTable& cards) {
        std::string name;
        std::int32_t count = 0;
        if (StoreError error =
                ReadCategoryFile(file, ReadMode::ContentsOnDemand, HeaderCheck::Check, {name, count, &cards})) {
            m_err << error.Message() << '\n';
            return false;
        }
        return true;
    }

    // Reads standard input to its end before any lock is taken. It refuses text that is not valid
    // UTF-8, then converts line ends through StoredLineEnds, which is given m_raw (--raw).
    bool ReadInput(std::string& utf8) {
        utf8.assign(std::istreambuf_iterator<char>(m_in), {});
        if (!IsValidUtf8(utf8)) {
            m_err << "标准输入不是有效的 UTF-8 文本，什么也没有改动。\n";
            return false;
        }
        utf8 = StoredLineEnds(utf8, m_raw);
        return true;
    }

    // The name is resolved in the chosen library first, and a missing category returns 1 before
    // any output. Each card then gives one line or one JSON object: its name, plus the address for
    // the web library.
    int Cards(const CliArguments& arguments) {
        const std::optional<std::filesystem::path> file = FindCategory(arguments.positional[1]);
        if (!file) {
            return kRefused;
        }
        // Streamed: the names go out as they are read, the contents are never kept.
        const bool site = m_library == kWebLibrary;
        std::string name;
        std::int32_t count = 0;
        StoreError error;
        if (arguments.Has("--json")) {
            JsonWriter json(m_out);
            json.BeginArray();
            error = ScanCategoryFile(*file, HeaderCheck::Check, name, count,
                                     [&](std::string_view cardName, std::string_view address) {
                                         json.BeginObject();
                                         json.StoredField("name", cardName);
                                         if (site) {
                                             json.StoredField("address", address);
                                         }
                                         json.EndObject();
                                     });
            json.EndArray();
        } else {
            EscapedLines lines(m_out);
            error = ScanCategoryFile(*file, HeaderCheck::Check, name, count,
                                     [&](std::string_view cardName, std::string_view address) {
                                         lines.AddStored(cardName);
                                         if (site) {
                                             lines.AddTab();
                                             lines.AddStored(address);
                                         }
                                         lines.EndLine();
                                     });
            lines.Flush();
        }
        // A scan that fails part-way leaves the cards already printed on standard output and the
        // JSON array closed, then returns 1.
        if (error) {
            m_err << error.Message() << '\n';
            return kRefused;
        }
        return kDone;
    }

    // A category damaged after some cards still loads those cards: a card found among them is
    // shown, but whole is then false and the status is 1. FindFirst returns Size() when no card
    // has the name, and the first match when several do.
    int Show(const CliArguments& arguments) {
        const std::string& cardName = arguments.positional[2];
        const std::optional<std::filesystem::path> file = FindCategory(arguments.positional[1]);
        if (!file) {
            return kRefused;
        }
        CardTable cards;
        const bool whole = LoadCategory(*file, cards);
        const std::size_t index = cards.FindFirst(ToStoredText(cardName));
        if (index == cards.Size()) {
            m_err << "没有这张卡片：" << EscapedName(cardName) << '\n';
            return kRefused;
        }
        const CardRecord& card = cards.At(index);
        // Any content error the table reports refuses before anything is printed, so no partial
        // text reaches standard output.
        if (const StoreError& error = cards.ContentError()) {
            m_err << error.Message() << '\n';
            return kRefused;
        }
        if (arguments.Has("--json")) {
            JsonWriter json(m_out);
            json.BeginObject();
            // m_library comes from ParseLibrary, so indexing kLibraries with it stays in range.
            json.Field("library", kLibraries[static_cast<std::size_t>(m_library)].name);
            json.Field("category", arguments.positional[1]);
            json.StoredField("name", card.name);
            if (m_library == kWebLibrary) {
                json.StoredField("address", card.address);
            }
            // JSON gives the address as its own field and card.content as the text. Plain output
            // passes the whole card and the library to EditorText instead.
            json.Field("text", ShownText(ToUtf8(card.content), m_raw));
            json.EndObject();
        } else {
            m_out << ShownText(ToUtf8(EditorText(m_library, card)), m_raw);
        }
        return whole ? kDone : kRefused;
    }

    // The name is checked for being empty or holding control characters before anything is read.
    // The taken check then runs against every category of the library: Unreadable refuses, since a
    // damaged file might hold the same name. On success the file name is printed, taken from what
    // m_store.Open() returns after CreateCategory.
    int NewCategory(const CliArguments& arguments) {
        const std::string name = ToStoredText(arguments.positional[1]);
        if (!NameAccepted(name, "请输入类别名称！")) {
            return kRefused;
        }
        StoreError readError;
        switch (m_store.CheckCategoryName(m_library, name, &readError)) {
            case CategoryNameCheck::Taken:
                m_err << "这个类型已经存在，不能重复加入！\n";
                return kRefused;
            case CategoryNameCheck::Unreadable:
                m_err << readError.Message() << "\n无法确认类别名称没有重复，类别没有创建。\n";
                return kRefused;
            case CategoryNameCheck::Free:
                break;
        }
        if (StoreError error = m_store.CreateCategory(m_library, name)) {
            m_err << error.Message() << '\n';
            return kRefused;
        }
        m_out << m_store.Open().file.filename().string() << '\n';
        return kDone;
    }

    // Prints the reason NameRefusal gives and returns false, or returns true when there is none.
    bool NameAccepted(const std::string& storedName, std::string_view missingMessage) {
        const std::optional<std::string_view> refusal = NameRefusal(storedName, missingMessage);
        if (refusal) {
            m_err << *refusal << '\n';
        }
        return !refusal;
    }

    // Runs as a precheck, before standard input is read: --address outside the web library returns
    // 2.
    int AddressOnlyForSites(const CliArguments& arguments) {
        if (arguments.Value("--address") && m_library != kWebLibrary) {
            m_err << "只有“网络资源”的站点才有网址。\n";
            return kUsage;
        }
        return kDone;
    }

    // The name is checked before the category is looked up, so a bad name refuses without listing
    // the folder. A missing --address gives an empty stored address. The content comes from
    // m_content, read before the lock.
    int Add(const CliArguments& arguments) {
        const std::optional<std::string> address = arguments.Value("--address");
        const std::string& category = arguments.positional[1];
        CardRecord card{ToStoredText(arguments.positional[2]), {}, ToStoredText(address.value_or(std::string()))};
        if (!NameAccepted(card.name, "请输入卡片名！")) {
            return kRefused;
        }
        const std::optional<std::filesystem::path> file = FindCategory(category);
        if (!file) {
            return kRefused;
        }
        card.content = ToStoredText(m_content);
        // Streamed: the name check and the copy of the old cards in one pass each, no table in memory.
        bool nameTaken = false;
        // A taken name is reported through nameTaken, not as an error, so both are checked; the
        // error comes first.
        if (StoreError error = m_store.AppendCard(*file, card, nameTaken)) {
            // A damaged category is refused whole: writing back what could be read would drop the rest.
            m_err << error.Message() << "\n卡片没有加入。\n";
            return kRefused;
        }
        if (nameTaken) {
            m_err << "卡片名已经存在，不能重复加入！\n";
            return kRefused;
        }
        return kDone;
    }

    // Starts at 1 when recovery failed in TakeFolder. Each finding is one line on standard output,
    // the file name and the message separated by a tab, and any finding makes the status 1.
    int Check(const CliArguments&) {
        int status = m_recoveryFailed ? kRefused : kDone;
        const std::filesystem::path folder = m_store.CategoryFolder();
        auto report = [&](const std::filesystem::path& file, const std::string& message) {
            m_out << EscapedName(file.filename().string()) << '\t' << EscapedName(message) << '\n';
            status = kRefused;
        };
        // Each library's category files are scanned for structure only. A failure to list the
        // folder is reported against the folder itself and ends the loop, as every library is
        // listed from the same folder.
        for (int library = 0; library < kLibraryCount; ++library) {
            StoreError listError;
            for (const std::filesystem::path& file : CategoryFiles(folder, library, &listError)) {
                // The structure only: no text is kept or converted.
                std::string name;
                std::int32_t count = 0;
                if (StoreError error = ScanCategoryFile(file, HeaderCheck::Check, name, count)) {
                    report(file, error.Message());
                }
            }
            if (listError) {
                report(folder, listError.Message());
                break;
            }
        }
        // Then come files left outside any category list: set-aside category files, sync-tool
        // conflict copies of categories, recycle-bin items and history, and bin items that cannot
        // be restored. Each message names the command or the program that deals with it.
        for (const std::filesystem::path& file : SetAsideFiles(folder)) {
            report(file, "排序时移开的类别文件没有放回，它不在任何类别列表中；启动程序可以把它恢复为类别");
        }
        for (const ConflictCopy& copy : FindConflictCopies(folder)) {
            report(copy.copy, "同步工具留下的冲突副本，属于 " + copy.original.filename().string() +
                                  "；quillet-cli merge-conflicts 或程序会把它合并进去");
        }
        for (const RecycleBin::SyncCopy& copy : RecycleBin(folder).SyncCopies()) {
            report(copy.file, "同步工具留下的回收站项目冲突副本；quillet-cli merge-conflicts 或程序会把它另作一项");
        }
        for (const std::filesystem::path& copy : CardHistory(folder).SyncCopies()) {
            report(copy, "同步工具留下的历史版本冲突副本；quillet-cli merge-conflicts 或程序会把其中的版本并入");
        }
        for (const TrashItem& item : RecycleBin(folder).List(RecycleBin::Depth::Checked)) {
            if (item.error) {
                report(item.file, "回收站中的这一项已经损坏，不能还原：" + item.error.Message());
            }
        }
        // A reader that did not get the lock ran no recovery, so check says so on standard error
        // without changing the status. When the data folder does not exist, nothing is said.
        if (std::error_code none; !m_store.HoldsDataLock() && std::filesystem::exists(folder, none)) {
            m_err << "资料文件夹正被另一个程序使用，本次检查没有处理中断的工作。\n";
        }
        return status;
    }

    // Merged copies go to standard output first, one line each: the original's file name, the
    // category name and a description from DescribeMerged. Copies that failed go to standard error
    // afterwards. The overall error is printed only when no copy's own error was, so one failure
    // is not reported twice. The exit status follows only the error MergeConflictCopies returns.
    int MergeConflicts(const CliArguments&) {
        std::vector<ConflictCopyMerged> merged;
        const StoreError error = m_store.MergeConflictCopies(merged);
        EscapedLines lines(m_out);
        for (const ConflictCopyMerged& copy : merged) {
            if (copy.error) {
                continue;  // said below, on standard error
            }
            lines.AddEscaped(copy.original.filename().string());
            lines.AddTab();
            lines.AddStored(copy.categoryName);
            // DescribeMerged is given a one-element list holding this copy.
            lines.AddText("\t" + DescribeMerged({&copy}));
            lines.EndLine();
        }
        lines.Flush();
        bool reported = false;
        for (const ConflictCopyMerged& copy : merged) {
            if (copy.error) {
                m_err << EscapedName(copy.copy.filename().string()) << "：没有合并，留在原处。" << copy.error.Message()
                      << '\n';
                reported = true;
            }
        }
        if (error && !reported) {
            m_err << error.Message() << '\n';
        }
        return error ? kRefused : kDone;
    }

    // Plain output prints the lines StoreStatistics builds, escaped; each unreadable file is named
    // on standard error and makes the status 1.
    int Stats(const CliArguments& arguments) {
        if (arguments.Has("--json")) {
            return StatsAsJson();
        }
        const Statistics statistics = StoreStatistics(m_store.CategoryFolder());
        EscapedLines lines(m_out);
        for (const std::string& line : statistics.lines) {
            lines.AddStored(line);
            lines.EndLine();
        }
        lines.Flush();
        for (const std::string& message : statistics.unreadable) {
            m_err << message << '\n';
        }
        return statistics.unreadable.empty() ? kDone : kRefused;
    }

    // Each library with its categories and card counts, as the headers say.
    int StatsAsJson() {
        int status = kDone;
        JsonWriter json(m_out);
        json.BeginArray();
        for (int library = 0; library < kLibraryCount; ++library) {
            m_library = library;
            std::int64_t cards = 0;
            json.BeginObject();
            json.Field("library", kLibraries[static_cast<std::size_t>(library)].name);
            json.Key("categories");
            json.BeginArray();
            for (const CategoryInfo& info : List()) {
                if (info.error) {
                    m_err << info.error.Message() << '\n';
                    status = kRefused;
                    continue;
                }
                cards += info.cardCount;
                json.BeginObject();
                json.Field("file", info.file.filename().string());
                json.StoredField("name", info.name);
                json.Field("cards", info.cardCount);
                json.EndObject();
            }
            json.EndArray();
            json.Field("cards", cards);
            json.EndObject();
        }
        json.EndArray();
        return m_listFailed ? kRefused : status;
    }

    // WithBackupExtension gives the target name its backup extension (.quo in the usage text).
    // Items left out are named on standard error; the backup is still made, but the status is 1.
    // The category total adds the four per-library counts.
    int Backup(const CliArguments& arguments) {
        const std::filesystem::path target = arguments.positional[0];
        const ExportOutcome outcome = ExportBackup(m_store.CategoryFolder(), WithBackupExtension(target));
        for (const std::string& message : outcome.leftOut) {
            m_err << message << '\n';
        }
        if (outcome.error) {
            m_err << outcome.error.Message() << "\n没有备份。\n";
            return kRefused;
        }
        m_out << "已备份 "
              << (outcome.categories[0] + outcome.categories[1] + outcome.categories[2] + outcome.categories[3])
              << " 个类别、" << outcome.cards << " 张卡片\n";
        return outcome.leftOut.empty() ? kDone : kRefused;
    }

    // Each line of the import log is printed, escaped, as ImportBackup produces it, so a dry run
    // shows what would happen. Any end other than Finished prints its message and returns 1.
    int Restore(const CliArguments& arguments) {
        const std::filesystem::path backup = arguments.positional[0];
        ImportOptions options;
        options.overwrite = arguments.Has("--overwrite");
        options.dryRun = arguments.Has("--dry-run");
        EscapedLines lines(m_out);
        const ImportOutcome outcome =
            ImportBackup(m_store.CategoryFolder(), backup, options, [&lines](const std::string& line) {
                lines.AddStored(line);
                lines.EndLine();
            });
        lines.Flush();
        if (outcome.end == ImportEnd::Finished) {
            return kDone;
        }
        m_err << ImportEndMessage(outcome) << '\n';
        return kRefused;
    }

    // The first positional argument picks the form. list prints every bin item, or JSON with
    // --json. empty clears the bin. restore puts back each id given after it. Any other form
    // prints the usage text. --json is accepted on every form but only list uses it.
    int Trash(const CliArguments& arguments) {
        const std::vector<std::string>& args = arguments.positional;
        RecycleBin bin(m_store.CategoryFolder());
        if (args[0] == "list" && args.size() == 1 && arguments.Has("--json")) {
            return TrashAsJson(bin);
        }
        if (args[0] == "list" && args.size() == 1) {
            EscapedLines lines(m_out);
            for (const TrashItem& item : bin.List()) {
                // A line holds the id, local time, library name and category, then what was
                // removed. That is: a damage note; a merged sync copy or a whole category with its
                // card count; the count alone when no names were kept; otherwise the card names
                // joined with 、.
                const std::string when = LocalTime(item.deletedAt);
                lines.AddText(item.id);
                lines.AddTab();
                lines.AddText(when);
                lines.AddTab();
                lines.AddText(kLibraries[static_cast<std::size_t>(item.library)].name);
                lines.AddTab();
                lines.AddStored(item.categoryName);
                lines.AddTab();
                if (item.error) {
                    lines.AddText("（已损坏）");
                } else if (item.kind == TrashItem::Kind::Category && item.syncCopy) {
                    lines.AddText("（已合并的同步副本，" + std::to_string(item.cardCount) + " 张卡片）");
                } else if (item.kind == TrashItem::Kind::Category) {
                    lines.AddText("（整个类别，" + std::to_string(item.cardCount) + " 张卡片）");
                } else if (item.cardNames.empty() && item.cardCount > 0) {
                    lines.AddText("（" + std::to_string(item.cardCount) + " 张卡片）");
                } else {
                    for (std::size_t i = 0; i < item.cardNames.size(); ++i) {
                        lines.AddText(i == 0 ? "" : "、");
                        lines.AddStored(item.cardNames[i]);
                    }
                }
                lines.EndLine();
            }
            lines.Flush();
            return kDone;
        }
        if (args[0] == "empty" && args.size() == 1) {
            if (StoreError error = bin.Empty()) {
                m_err << error.Message() << '\n';
                return kRefused;
            }
            return kDone;
        }
        if (args[0] == "restore" && args.size() >= 2) {
            int status = kDone;
            // Ids are restored one at a time. A failed one is reported and the rest are still
            // tried, and any failure makes the status 1. Each success prints the file restored
            // into and its category name.
            for (std::size_t i = 1; i < args.size(); ++i) {
                RestoreOutcome outcome;
                if (StoreError error = bin.Restore(args[i], &outcome)) {
                    m_err << error.Message() << '\n';
                    status = kRefused;
                    continue;
                }
                m_out << EscapedName(outcome.file.filename().string()) << '\t'
                      << EscapedName(ToUtf8(outcome.categoryName)) << '\n';
            }
            return status;
        }
        return Usage();
    }

    // Formats seconds since the epoch in the local time zone as "YYYY-MM-DD HH:MM:SS"; for 0 in a
    // UTC zone that gives "1970-01-01 00:00:00". The 19 characters fit the 32-byte buffer.
    static std::string LocalTime(std::int64_t secondsSinceEpoch) {
        char when[32] = "";
        const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
        std::tm local{};
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", localtime_r(&time, &local));
        return when;
    }

    // Each item gives its local time and its raw seconds, its kind, whether it is a merged sync
    // copy, its card names and whether it is damaged; the status is always 0.
    int TrashAsJson(const RecycleBin& bin) {
        JsonWriter json(m_out);
        json.BeginArray();
        for (const TrashItem& item : bin.List()) {
            json.BeginObject();
            json.Field("id", item.id);
            json.Field("time", LocalTime(item.deletedAt));
            json.Field("timestamp", item.deletedAt);
            json.Field("library", kLibraries[static_cast<std::size_t>(item.library)].name);
            json.StoredField("category", item.categoryName);
            json.Field("kind", item.kind == TrashItem::Kind::Category ? "category" : "cards");
            json.Field("mergedSyncCopy", item.syncCopy);
            json.Field("cardCount", item.cardCount);
            json.Key("cards");
            json.BeginArray();
            for (const std::string& name : item.cardNames) {
                json.StoredString(name);
            }
            json.EndArray();
            json.Field("damaged", static_cast<bool>(item.error));
            json.EndObject();
        }
        json.EndArray();
        return kDone;
    }

    // Three forms: "show id", "restore id" with an optional library, category and card, and
    // "library category card", which lists versions. A version kept for a whole category
    // (ofCategory) is refused like a missing one. Any other shape returns through Usage with 2.
    int History(const CliArguments& arguments) {
        const std::vector<std::string>& args = arguments.positional;
        const CardHistory history(m_store.CategoryFolder());
        if ((args.size() == 2 && args[0] == "show") ||
            (args[0] == "restore" && (args.size() == 2 || args.size() == 5))) {
            StoreError error;
            const std::optional<CardVersion> version = history.Find(args[1], &error);
            if (!version || version->ofCategory) {
                // Find's own error is preferred; without one, the message says no such version.
                m_err << (error ? error.Message() : "没有这个历史版本：" + EscapedName(args[1])) << '\n';
                return kRefused;
            }
            if (args[0] == "show") {
                m_out << ShownText(ToUtf8(EditorText(version->library, version->card)), m_raw);
                return kDone;
            }
            // The card the version was listed for, which may have had another name when the version was kept.
            CardPlace place{version->library, version->categoryName, version->cardName};
            // The five-argument form gives the card's place explicitly, for a card renamed since
            // the version was kept; an unknown library prints the usage text.
            if (args.size() == 5) {
                const std::optional<int> library = ParseLibrary(args[2]);
                if (!library) {
                    return Usage();
                }
                place = {*library, ToStoredText(args[3]), ToStoredText(args[4])};
            }
            // Runs under the writer's lock, which the row's access takes for "restore".
            if (StoreError restored = RestoreVersion(m_store, place, *version)) {
                m_err << restored.Message() << "\n没有改动。\n";
                return kRefused;
            }
            return kDone;
        }
        // The history row has no library flag, so m_library is set here, before List, which reads
        // it.
        const std::optional<int> library = args.size() == 3 ? ParseLibrary(args[0]) : std::nullopt;
        if (!library) {
            return Usage();
        }
        m_library = *library;
        const std::string category = ToStoredText(args[1]);
        const std::string cardName = ToStoredText(args[2]);
        // A card that is gone (deleted, or its category) still has its versions.
        std::optional<CardRecord> current;
        // The first category of that name that loads is searched, and its first card of that name
        // becomes current. A category whose load fails is reported by LoadCategory and skipped, so
        // a later category of the same name is tried. The loop ends after the first one that
        // loads, whether or not the card is in it.
        for (const CategoryInfo& info : List()) {
            CardTable cards;
            if (!info.error && info.name == category && LoadCategory(info.file, cards)) {
                if (const std::size_t index = cards.FindFirst(cardName); index < cards.Size()) {
                    current = cards.At(index);
                }
                break;
            }
        }
        StoreError damaged;
        const std::vector<CardVersion> versions =
            history.Versions(m_library, category, cardName, current ? &*current : nullptr, &damaged);
        if (arguments.Has("--json")) {
            JsonWriter json(m_out);
            json.BeginArray();
            for (const CardVersion& version : versions) {
                json.BeginObject();
                json.Field("id", version.id);
                // savedAt is divided by 1000 before LocalTime, which takes seconds, so savedAt
                // counts milliseconds: 5999 becomes 5.
                json.Field("time", LocalTime(version.savedAt / 1000));
                json.Field("timestamp", version.savedAt / 1000);
                json.Field("source", std::string(SourceLabel(version.source)));
                // Cast to a 64-bit integer for the JSON field; plain output prints the same count
                // with std::to_string.
                json.Field("size", static_cast<std::int64_t>(version.Bytes()));
                json.StoredField("name", version.card.name);
                if (m_library == kWebLibrary) {
                    json.StoredField("address", version.card.address);
                }
                json.EndObject();
            }
            json.EndArray();
        } else {
            EscapedLines lines(m_out);
            for (const CardVersion& version : versions) {
                lines.AddText(version.id);
                lines.AddTab();
                lines.AddText(LocalTime(version.savedAt / 1000));
                lines.AddTab();
                lines.AddText(SourceLabel(version.source));
                lines.AddTab();
                lines.AddText(std::to_string(version.Bytes()));
                lines.AddTab();
                lines.AddStored(version.card.name);
                lines.EndLine();
            }
            lines.Flush();
        }
        // Damage found while reading the history is reported after the versions that could be
        // read, and makes the status 1.
        if (damaged) {
            m_err << damaged.Message() << '\n';
            return kRefused;
        }
        return kDone;
    }

    // Precheck for favorites: anything but import or export prints the usage text and returns 2,
    // which stops Run before the lock.
    int ImportOrExport(const CliArguments& arguments) {
        const std::string& direction = arguments.positional[0];
        return direction == "import" || direction == "export" ? kDone : Usage();
    }

    // The place is made absolute before the exchange. Log lines are escaped and printed as they
    // come; the status follows only the outcome's error.
    int Favorites(const CliArguments& arguments) {
        const bool import = arguments.positional[0] == "import";
        const std::filesystem::path place = arguments.positional[1];
        const bool overwrite = arguments.Has("--overwrite");
        EscapedLines lines(m_out);
        const FavoritesLog log = [&lines](const std::string& line) {
            lines.AddEscaped(line);
            lines.EndLine();
        };
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(place, ignored);
        const FavoritesOutcome outcome = import ? ImportFavorites(m_store.CategoryFolder(), absolute, overwrite, log)
                                                : ExportFavorites(m_store.CategoryFolder(), absolute, log);
        lines.Flush();
        return outcome.error ? kRefused : kDone;
    }

    // Plain lines are: library name, tab, category, tab, card name, and for sites a tab and the
    // address. With --json each hit is an object with the same fields. Files that cannot be read
    // are named on standard error, the rest are still searched, and the status becomes 1.
    int Search(const CliArguments&) {
        const SearchCommand& command = *m_search;
        // The same refusal as the reading window's: an empty text would find every card.
        if (command.request.text.empty()) {
            m_err << "搜索字串不能为空！\n";
            return kRefused;
        }
        // Printed as found, nothing kept but what --save writes.
        CardTable results;
        std::optional<JsonWriter> json;
        EscapedLines lines(m_out);
        if (command.json) {
            json.emplace(m_out);
            json->BeginArray();
        }
        // A file's cards share their library and category: what every line of it begins with is made once.
        std::string category, lineStart;
        // -1 matches no library, so the first hit always builds lineStart; ten hits from one file
        // then build it once.
        int lineLibrary = -1;
        const SearchSummary summary =
            StreamSearch(m_store.CategoryFolder(), command.request, [&](const FoundCard& hit) {
                const std::string_view library = kLibraries[static_cast<std::size_t>(hit.library)].name;
                if (hit.library != lineLibrary || hit.categoryName != category) {
                    lineLibrary = hit.library;
                    category = hit.categoryName;
                    lineStart = std::string(library) + '\t' + EscapedName(ToUtf8(category)) + '\t';
                }
                const bool site = hit.library == kWebLibrary;
                if (json) {
                    json->BeginObject();
                    json->Field("library", library);
                    json->StoredField("category", hit.categoryName);
                    json->StoredField("name", hit.name);
                    if (site) {
                        json->StoredField("address", hit.address);
                    }
                    json->EndObject();
                } else {
                    lines.AddText(lineStart);
                    lines.AddStored(hit.name);
                    if (site) {
                        lines.AddTab();
                        lines.AddStored(hit.address);
                    }
                    lines.EndLine();
                }
                if (command.save) {
                    // The hit's fields are copied into owned strings, so results keeps them after
                    // the callback returns.
                    results.Append({std::string(hit.name), std::string(hit.content), std::string(hit.address)});
                }
            });
        if (json) {
            json->EndArray();
        }
        lines.Flush();
        int status = kDone;
        for (const std::string& message : summary.unreadable) {
            m_err << message << "\n这个文件没有查找。\n";
            status = kRefused;
        }
        // The saved results go to kSearchResultsFileName in the data folder. The search row takes
        // Creates access when --save is given, so the folder exists. A failed save makes the
        // status 1 but does not undo the printed output.
        if (command.save) {
            if (StoreError error = SaveSearchResults(m_store.CategoryFolder() / kSearchResultsFileName,
                                                     command.request.text, results)) {
                m_err << error.Message() << "\n查找结果没有保存。\n";
                status = kRefused;
            }
        }
        return status;
    }

    // Each call builds a new CardChanges over the shared store and streams, with the value
    // m_library has at that moment.
    CardChanges Changes() { return CardChanges(m_store, m_library, m_out, m_err); }

    // The new text is m_content, read and checked before the lock was taken.
    int Set(const CliArguments& arguments) {
        const std::vector<std::string>& p = arguments.positional;
        return Changes().SetText(p[1], p[2], m_content);
    }

    int SetAddress(const CliArguments& arguments) {
        const std::vector<std::string>& p = arguments.positional;
        return Changes().SetAddress(p[1], p[2], p[3]);
    }

    int Rename(const CliArguments& arguments) {
        const std::vector<std::string>& p = arguments.positional;
        return Changes().RenameCard(p[1], p[2], p[3]);
    }

    int Remove(const CliArguments& arguments) {
        const std::vector<std::string>& p = arguments.positional;
        // The cards are every positional argument after the category; minArguments of 3 guarantees
        // at least one.
        return Changes().RemoveCards(p[1], {p.begin() + 2, p.end()});
    }

    // mv and cp: the target library and category come last.
    int TargetLibraryKnown(const CliArguments& arguments) {
        // The target library is the second-to-last argument. It is checked here, before the lock,
        // so Transfer can dereference ParseLibrary's result without a check. minArguments of 5
        // guarantees at least one card between the category and the target.
        const std::string& target = arguments.positional[arguments.positional.size() - 2];
        if (!ParseLibrary(target)) {
            m_err << "没有这个资料库：" << EscapedName(target) << '\n';
            return kUsage;
        }
        return kDone;
    }

    // For "mv 0 A x y 1 B" the positional list is [0, A, x, y, 1, B]: the cards are x and y, the
    // target library is 1 and the target category is B.
    int Transfer(const CliArguments& arguments, CardChanges::Transfer transfer) {
        const std::vector<std::string>& p = arguments.positional;
        const std::size_t count = p.size();
        return Changes().TransferCards(transfer, p[1], {p.begin() + 2, p.end() - 2}, *ParseLibrary(p[count - 2]),
                                       p[count - 1], arguments.Has("--overwrite"));
    }
    int Move(const CliArguments& arguments) { return Transfer(arguments, CardChanges::Transfer::Move); }
    int Copy(const CliArguments& arguments) { return Transfer(arguments, CardChanges::Transfer::Copy); }

    int RenameCategory(const CliArguments& arguments) {
        const std::vector<std::string>& p = arguments.positional;
        return Changes().RenameCategory(p[1], p[2]);
    }

    int RemoveCategory(const CliArguments& arguments) { return Changes().RemoveCategory(arguments.positional[1]); }

    // One way of ordering: by name, reversed, or the names listed first.
    int OneOrder(const CliArguments& arguments, std::size_t fixedArguments) {
        const std::optional<std::string> by = arguments.Value("--by");
        const bool listed = arguments.positional.size() > fixedArguments;
        if (by && *by != "name") {
            m_err << "排序方式只能是 --by name。\n";
            return kUsage;
        }
        if (int(by.has_value()) + int(arguments.Has("--reverse")) + int(listed) != 1) {
            m_err << "请给出 --by name、--reverse 或要排在前面的名称，三者之一。\n";
            return kUsage;
        }
        return kDone;
    }

    // After the precheck exactly one way holds; --by is tested first, then --reverse, and listed
    // names are the rest.
    static CardChanges::Order OrderOf(const CliArguments& arguments) {
        return arguments.Value("--by")      ? CardChanges::Order::ByName
               : arguments.Has("--reverse") ? CardChanges::Order::Reverse
                                            : CardChanges::Order::Listed;
    }

    int OrderCardsPrecheck(const CliArguments& arguments) { return OneOrder(arguments, 2); }
    int OrderCategoriesPrecheck(const CliArguments& arguments) { return OneOrder(arguments, 1); }

    int OrderCards(const CliArguments& arguments) {
        const std::vector<std::string>& p = arguments.positional;
        return Changes().OrderCards(p[1], OrderOf(arguments), {p.begin() + 2, p.end()});
    }

    int OrderCategories(const CliArguments& arguments) {
        const std::vector<std::string>& p = arguments.positional;
        return Changes().OrderCategories(OrderOf(arguments), {p.begin() + 1, p.end()});
    }

    // The editor runs without the lock: the program and other tools go on writing meanwhile, and the save merges
    // with what they wrote, as the program's own saves do.
    int Edit(const CliArguments& arguments) {
        // The same CardChanges is used for opening and saving, so SaveText merges into the
        // category OpenCardText left open. The edit row is a reader, so the card is read under the
        // lock only if it was free, and the lock is released before the editor starts.
        const std::vector<std::string>& p = arguments.positional;
        CardChanges changes = Changes();
        const std::optional<std::string> stored = changes.OpenCardText(p[1], p[2]);
        if (!stored) {
            return kRefused;
        }
        m_store.ReleaseDataLock();
        // The editor gets the stored text as bytes from ExportFileBytes with its flag false.
        const EditorOutcome outcome = EditInEditor(ExportFileBytes(*stored, false));
        std::error_code ignored;
        switch (outcome.end) {
            // When the editor fails, a file holding edited text is kept and its path printed; an
            // empty one is removed. The status is 1.
            case EditorOutcome::End::Failed:
                m_err << outcome.message << "，卡片没有改动。\n";
                if (!outcome.text.empty()) {
                    m_err << "编辑的文字留在 " << outcome.file.string() << " 中。\n";
                } else {
                    std::filesystem::remove(outcome.file, ignored);
                }
                return kRefused;
            case EditorOutcome::End::Unchanged:
                std::filesystem::remove(outcome.file, ignored);
                m_err << "卡片没有改动。\n";
                return kDone;
            case EditorOutcome::End::Changed:
                break;
        }
        // The edited text is converted with StoredLineEnds, never in raw mode. When SaveText
        // refuses, its status is returned and the editor's file is kept, with its path printed, so
        // the edit is not lost.
        if (const int status = changes.SaveText(p[2], StoredLineEnds(outcome.text, false))) {
            m_err << "编辑的文字留在 " << outcome.file.string() << " 中。\n";
            return status;
        }
        std::filesystem::remove(outcome.file, ignored);
        return kDone;
    }

    // Precheck: --format defaults to md, and a name ExportFormatNamed does not know returns 2
    // before the lock; Export therefore dereferences it without a check.
    int ExportFormatKnown(const CliArguments& arguments) {
        const std::string format = arguments.Value("--format").value_or("md");
        if (!ExportFormatNamed(format)) {
            m_err << "导出格式只能是 md、html 或 txt：" << EscapedName(format) << '\n';
            return kUsage;
        }
        return kDone;
    }

    // The file is written through AtomicFileWriter: opened, written, then committed. Only after a
    // successful commit is its path printed on standard output.
    StoreError WriteExport(const std::filesystem::path& file, const std::string& document) {
        // As every export: a document named like a category must never replace one.
        if (StoreError refused = RefuseInsideDataFolder(file, m_store.CategoryFolder())) {
            return refused;
        }
        AtomicFileWriter writer(file);
        if (StoreError error = writer.Open()) {
            return error;
        }
        writer.Write(document);
        if (StoreError error = writer.Commit()) {
            return error;
        }
        m_out << EscapedName(file.string()) << '\n';
        return {};
    }

    // A category into one document, or a library: into one document with a heading per category, or into a
    // folder given as the output, one file per category.
    int Export(const CliArguments& arguments) {
        const ExportFormat format = *ExportFormatNamed(arguments.Value("--format").value_or("md"));
        // -o wins when both -o and --output are given.
        const std::optional<std::string> output =
            arguments.Value("-o") ? arguments.Value("-o") : arguments.Value("--output");
        std::error_code ignored;
        // intoFolder holds when the output names a folder that already exists; then each category
        // goes into its own file in it.
        const bool intoFolder = output && std::filesystem::is_directory(*output, ignored);
        if (output && !intoFolder) {
            // A folder meant (a trailing slash) or the folder of the file named: it must be there.
            const std::filesystem::path named(*output);
            // Only a trailing '/' marks a folder. For "out/" the folder checked is out/ itself,
            // which is refused when missing. For "docs/a.md" it is docs. For "a.md" the parent is
            // empty, so nothing is checked.
            const std::filesystem::path folder = output->ends_with('/') ? named : named.parent_path();
            if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
                m_err << "文件夹不存在：" << EscapedName(folder.string()) << "\n请先建立这个文件夹，再导出。\n";
                return kRefused;
            }
        }
        std::vector<std::pair<std::string, CardTable>> categories;  // UTF-8 name, cards
        for (const CategoryInfo& info : List()) {
            const std::string name = ToUtf8(info.name);
            // The UTF-8 name is compared with the argument as given, and only the first category
            // of that name is taken, because of the break below. A matching entry whose header
            // failed refuses the whole export, as does any damaged category of the library when no
            // category is named.
            if (arguments.positional.size() > 1 && name != arguments.positional[1]) {
                continue;
            }
            if (info.error) {
                m_err << info.error.Message() << "\n没有导出。\n";
                return kRefused;
            }
            CardTable cards;
            if (!LoadCategory(info.file, cards)) {
                m_err << "没有导出。\n";
                return kRefused;
            }
            categories.emplace_back(name, std::move(cards));
            if (arguments.positional.size() > 1) {
                break;
            }
        }
        // A folder that could not be listed refuses, even though the categories read so far
        // loaded.
        if (m_listFailed) {
            return kRefused;
        }
        if (arguments.positional.size() > 1 && categories.empty()) {
            m_err << "没有这个类别：" << EscapedName(arguments.positional[1]) << '\n';
            return kRefused;
        }
        std::vector<std::pair<std::string, std::string>> documents;  // file name, document
        const std::string libraryName(kLibraries[static_cast<std::size_t>(m_library)].name);
        // A named category gives one document, and an existing output folder gives one per
        // category. File names are made unique against taken, so two categories whose names yield
        // the same file name do not overwrite each other. Otherwise the whole library becomes one
        // document named after it, with a section per category.
        if (arguments.positional.size() > 1 || intoFolder) {
            std::set<std::string> taken;
            for (const auto& [name, cards] : categories) {
                // A single-category document gets a section with an empty heading.
                const ExportSection section{{}, cards};
                documents.emplace_back(UniqueFileName(ExportFileName(name, format), taken),
                                       ExportDocument(format, m_library, name, std::span(&section, 1)));
            }
        } else {
            std::vector<ExportSection> sections;
            for (const auto& [name, cards] : categories) {
                sections.push_back({name, cards});
            }
            documents.emplace_back(ExportFileName(libraryName, format),
                                   ExportDocument(format, m_library, libraryName, sections));
        }
        // Text read errors are checked after the documents are built, so no document from a
        // category with an unreadable text is printed or written.
        for (const auto& [name, cards] : categories) {
            if (const StoreError& unread = cards.ContentError()) {
                m_err << unread.Message() << "\n没有导出。\n";
                return kRefused;
            }
        }
        // Without -o or --output every document goes to standard output, one after another.
        if (!output) {
            for (const auto& document : documents) {
                m_out << document.second;
            }
            return kDone;
        }
        // Files are written one at a time and the export stops at the first failure; files already
        // written stay.
        for (const auto& [fileName, document] : documents) {
            const std::filesystem::path file =
                intoFolder ? std::filesystem::path(*output) / fileName : std::filesystem::path(*output);
            if (StoreError error = WriteExport(file, document)) {
                m_err << error.Message() << "\n没有导出。\n";
                return kRefused;
            }
        }
        return kDone;
    }

    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    // The store is owned by the Cli; Run sets its program folder before any command runs and
    // before any lock is taken.
    CardStore m_store;
    // Set by Run from a library argument, and by History and StatsAsJson; List, Cards, Show,
    // Export and Changes read it.
    int m_library = 0;
    bool m_raw = false;
    // Filled only for the search command, whose access function and handler dereference it.
    std::optional<SearchCommand> m_search;
    std::string m_content;  // UTF-8, line ends already as stored
    // Sticky: raised by any failed List call and never cleared during the run.
    bool m_listFailed = false;
    // Raised by TakeFolder when recovery of interrupted work fails; check starts its status from
    // it.
    bool m_recoveryFailed = false;
};

// A static constexpr table, so the rows exist once for the whole run and the returned span always
// refers to them; Usage prints the rows in this order.
std::span<const Cli::Command> Cli::Commands() {
    static constexpr Command kCommands[] = {
        {.name = "categories",
         .usage = "  categories 资料库 [--json]             列出类别：文件名、卡片数、类别名\n",
         .minArguments = 1,
         .maxArguments = 1,
         .library = true,
         .options = kJsonOption,
         .access = Reading,
         .run = &Cli::Categories},
        {.name = "cards",
         .usage = "  cards 资料库 类别 [--json]             列出类别中的卡片（站点还有网址）\n",
         .minArguments = 2,
         .maxArguments = 2,
         .library = true,
         .options = kJsonOption,
         .access = Reading,
         .run = &Cli::Cards},
        {.name = "show",
         .usage = "  show 资料库 类别 卡片 [--raw] [--json] 显示卡片内容（--raw：行尾保持 CR LF）\n",
         .minArguments = 3,
         .maxArguments = 3,
         .library = true,
         .options = kShowOptions,
         .access = Reading,
         .run = &Cli::Show},
        {.name = "new-category",
         .usage = "  new-category 资料库 类别               新建类别\n",
         .minArguments = 2,
         .maxArguments = 2,
         .library = true,
         .access = Creating,
         .run = &Cli::NewCategory},
        {.name = "add",
         .usage = "  add 资料库 类别 卡片 [--address 网址] [--raw]\n"
                  "                                         加入卡片，内容从标准输入读出（--raw：行尾不改成 CR LF）\n",
         .minArguments = 3,
         .maxArguments = 3,
         .library = true,
         .readsInput = true,
         .options = kAddOptions,
         .access = Writing,
         .run = &Cli::Add,
         .precheck = &Cli::AddressOnlyForSites},
        {.name = "set",
         .usage = "  set 资料库 类别 卡片 [--raw]           把卡片内容换成标准输入的文字（--raw：行尾不改成 CR LF）\n",
         .minArguments = 3,
         .maxArguments = 3,
         .library = true,
         .readsInput = true,
         .options = kRawOption,
         .access = Writing,
         .run = &Cli::Set},
        {.name = "edit",
         .usage = "  edit 资料库 类别 卡片                  用 $VISUAL、$EDITOR 或 sensible-editor 编辑卡片内容\n",
         .minArguments = 3,
         .maxArguments = 3,
         .library = true,
         .access = Reading,
         .run = &Cli::Edit},
        {.name = "rename",
         .usage = "  rename 资料库 类别 卡片 新名称         卡片改名\n",
         .minArguments = 4,
         .maxArguments = 4,
         .library = true,
         .access = Writing,
         .run = &Cli::Rename},
        {.name = "set-address",
         .usage = "  set-address 网络资源 类别 站点 网址    修改站点的网址\n",
         .minArguments = 4,
         .maxArguments = 4,
         .library = true,
         .access = Writing,
         .run = &Cli::SetAddress},
        {.name = "rm",
         .usage = "  rm 资料库 类别 卡片...                 删除卡片（放进回收站），打印回收站编号\n",
         .minArguments = 3,
         .maxArguments = kAny,
         .library = true,
         .access = Writing,
         .run = &Cli::Remove},
        {.name = "mv",
         .usage = "  mv 资料库 类别 卡片... 目标资料库 目标类别 [--overwrite]\n"
                  "                                         把卡片移到另一个类别；同名卡片跳过\n"
                  "    --overwrite                          覆盖目标类别中的同名卡片（被覆盖的放进回收站）\n",
         .minArguments = 5,
         .maxArguments = kAny,
         .library = true,
         .options = kOverwriteOption,
         .access = Writing,
         .run = &Cli::Move,
         .precheck = &Cli::TargetLibraryKnown},
        {.name = "cp",
         .usage = "  cp 资料库 类别 卡片... 目标资料库 目标类别 [--overwrite]\n"
                  "                                         把卡片复制到另一个类别；选项同 mv\n",
         .minArguments = 5,
         .maxArguments = kAny,
         .library = true,
         .options = kOverwriteOption,
         .access = Writing,
         .run = &Cli::Copy,
         .precheck = &Cli::TargetLibraryKnown},
        {.name = "order",
         .usage = "  order 资料库 类别 --by name|--reverse|卡片...\n"
                  "                                         卡片排序：按名称、倒过来，或把列出的卡片依次排在最前\n",
         .minArguments = 2,
         .maxArguments = kAny,
         .library = true,
         .options = kOrderOptions,
         .access = Writing,
         .run = &Cli::OrderCards,
         .precheck = &Cli::OrderCardsPrecheck},
        {.name = "rename-category",
         .usage = "  rename-category 资料库 类别 新名称     类别改名\n",
         .minArguments = 3,
         .maxArguments = 3,
         .library = true,
         .access = Writing,
         .run = &Cli::RenameCategory},
        {.name = "rm-category",
         .usage = "  rm-category 资料库 类别                删除类别和其中所有卡片（放进回收站），打印回收站编号\n",
         .minArguments = 2,
         .maxArguments = 2,
         .library = true,
         .access = Writing,
         .run = &Cli::RemoveCategory},
        {.name = "order-categories",
         .usage = "  order-categories 资料库 --by name|--reverse|类别...\n"
                  "                                         类别排序，同 order\n",
         .minArguments = 1,
         .maxArguments = kAny,
         .library = true,
         .options = kOrderOptions,
         .access = Writing,
         .run = &Cli::OrderCategories,
         .precheck = &Cli::OrderCategoriesPrecheck},
        {.name = "export",
         .usage = "  export 资料库 [类别] [--format md|html|txt] [-o 文件|文件夹]\n"
                  "                                         把类别或整个资料库导出成 Markdown（默认）、HTML "
                  "或文本（UTF-8）\n"
                  "    -o, --output 文件|文件夹              "
                  "写进文件（默认输出到标准输出）；已有的文件夹：每个类别一个文件\n",
         .minArguments = 1,
         .maxArguments = 2,
         .library = true,
         .options = kExportOptions,
         .access = Reading,
         .run = &Cli::Export,
         .precheck = &Cli::ExportFormatKnown},
        {.name = "check",
         .usage = "  check                                  检查所有类别文件\n",
         .access = Reading,
         .run = &Cli::Check},
        {.name = "search",
         .usage =
             "  search 文字 [选项]                     查找卡片，每行一个结果：资料库、类别、卡片（站点还有网址）\n"
             "    --by name|content|both               按卡片名（默认）、按内容或网址、两者都有\n"
             "    --lib 资料库                         只查这个资料库，可以多次给出；默认查找全部\n"
             "    --category 文字                      只查名称含有这段文字的类别\n"
             "    --ignore-case                        英文字母不分大小写（类别名称也是）\n"
             "    --all-words                          以空格分开的每个词都要找到\n"
             "    --save                               把结果存入 Quillet.sch，阅读模式显示它们\n"
             "    --json                               结果输出为 JSON\n"
             "    --                                   其后的参数是要查找的文字，即使以 -- 开头\n",
         .maxArguments = kAny,
         .access = [](const Cli& cli,
                      const CliArguments&) { return cli.m_search->save ? Access::Creates : Access::Reads; },
         .run = &Cli::Search},
        {.name = "merge-conflicts",
         .usage = "  merge-conflicts                        "
                  "把同步工具留下的冲突副本逐张卡片合并进各自的类别，副本放进回收站\n",
         .access = Writing,
         .run = &Cli::MergeConflicts},
        {.name = "stats",
         .usage = "  stats [--json]                         资料统计：每个资料库的类别和卡片数\n",
         .options = kJsonOption,
         .access = Reading,
         .run = &Cli::Stats},
        {.name = "backup",
         .usage = "  backup 文件                            把所有资料备份到一个文件（.quo）\n",
         .minArguments = 1,
         .maxArguments = 1,
         .access = Writing,
         .run = &Cli::Backup},
        {.name = "restore",
         .usage = "  restore 文件 [--overwrite] [--dry-run]  把备份文件合并进来，打印导入记录\n"
                  "    --overwrite                          同名卡片用备份中的覆盖（默认保留原有的）\n"
                  "    --dry-run                            只打印导入记录，什么也不写\n",
         .minArguments = 1,
         .maxArguments = 1,
         .options = kRestoreOptions,
         // A dry run writes nothing: it reads as the other readers do.
         .access =
             [](const Cli&, const CliArguments& arguments) {
                 // Without --dry-run the restore takes Creates, so a backup can be restored into a
                 // data folder that does not exist yet.
                 return arguments.Has("--dry-run") ? Access::Reads : Access::Creates;
             },
         .run = &Cli::Restore},
        {.name = "trash",
         .usage = "  trash list [--json]                    回收站：编号、时间、资料库、类别、卡片\n"
                  "  trash restore 编号...                  把回收站中的这些项目放回原处\n"
                  "  trash empty                            清空回收站\n",
         .minArguments = 1,
         .maxArguments = kAny,
         .options = kJsonOption,
         .access =
             [](const Cli&, const CliArguments& arguments) {
                 // Only "trash list" reads. restore, empty and any unknown form take the writer's
                 // lock, even when they end in the usage text.
                 return arguments.positional[0] == "list" ? Access::Reads : Access::Writes;
             },
         .run = &Cli::Trash},
        {.name = "history",
         .usage = "  history 资料库 类别 卡片 [--json]       卡片的历史版本，新的在前：编号、时间、来源、字节数、名称\n"
                  "  history show 编号 [--raw]              打印这个版本的文字\n"
                  "  history restore 编号 [资料库 类别 卡片] 把这个版本存为卡片的文字（现在的文字也留作一个版本）；\n"
                  "                                         卡片改过名时给出它现在的位置\n",
         .minArguments = 2,
         .maxArguments = 5,
         .options = kShowOptions,
         .access =
             [](const Cli&, const CliArguments& arguments) {
                 // Only "history restore" writes. show and the listing form read, and run whether
                 // or not the lock was free.
                 return arguments.positional[0] == "restore" ? Access::Writes : Access::Reads;
             },
         .run = &Cli::History},
        {.name = "favorites",
         .usage = "  favorites import 位置 [--overwrite]    把收藏夹文件夹或书签文件（.html）中的站点导入“网络资源”\n"
                  "  favorites export 位置                  把“网络资源”的站点导出成收藏夹文件夹或书签文件（.html）\n",
         .minArguments = 2,
         .maxArguments = 2,
         .options = kOverwriteOption,
         .access = Creating,
         .run = &Cli::Favorites,
         .precheck = &Cli::ImportOrExport},
    };
    return kCommands;
}

}  // namespace

// A new Cli for each call, so no state carries over between calls. args is copied into Run, which
// erases from its own copy.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    return Cli(in, out, err).Run(args);
}

}  // namespace quillet
