#include "backup_import.h"

#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "atomic_file.h"
#include "backup_file.h"
#include "byte_source.h"
#include "card_history.h"
#include "category_file.h"
#include "category_index.h"
#include "codec.h"
#include "data_folder.h"
#include "recycle_bin.h"
#include "text_format.h"

namespace quillet {
namespace {

constexpr const char* kLibraryMarkers[kLibraryCount] = {
    "【编程资料】:", "【软件资料】:", "【我的资料】:", "【网络资源】:"};

// Every file is synced as it is written; the folder once, when the import ends however it ends.
constexpr auto kLater = AtomicFileWriter::FolderSync::Later;

std::string Stored(std::string_view utf8) { return ToStoredText(utf8); }

// The category files this import has written, or in a dry run would have: a dry run reads them from here.
struct Written {
    std::string name;
    CardTable cards;
};

}  // namespace

std::string ImportEndMessage(const ImportOutcome& outcome) {
    switch (outcome.end) {
        case ImportEnd::Finished:
            break;
        case ImportEnd::CannotOpen:
            return "导入文件不能打开！";
        case ImportEnd::BadHeader:
            return "导入文件文件格式非法！不能读出！";
        case ImportEnd::Failed:
            return outcome.error.Message() + "\n导入在这里停止了；此前写入的类别都是完整的。";
        case ImportEnd::Stopped:
            return "导入已经停止；此前写入的类别都是完整的，再导入一次可以把其余的加进来。";
    }
    return {};
}

MergeCounts MergeCards(CardTable& existing, const CardTable& incoming, bool overwrite, CardTable* replaced) {
    // The places of each name's cards, and how many incoming cards of that name were met so far: the k-th card
    // of a name meets the k-th of that name here, so the same import twice gives the state of one.
    struct Places {
        std::vector<std::size_t> existing;
        std::size_t met = 0;
    };
    std::unordered_map<std::string, Places> byName;
    byName.reserve(existing.Size());
    for (std::size_t i = 0; i < existing.Size(); ++i) {
        byName[std::string(existing.NameAt(i))].existing.push_back(i);
    }
    MergeCounts counts;
    for (std::size_t i = 0; i < incoming.Size(); ++i) {
        Places& places = byName[std::string(incoming.NameAt(i))];
        const std::size_t k = places.met++;
        if (places.existing.empty()) {
            // Not looked up again: two incoming cards of one new name are both added.
            existing.Append(incoming.At(i));
            ++counts.added;
        } else if (overwrite && k < places.existing.size()) {
            const std::size_t at = places.existing[k];
            if (existing.At(at) == incoming.At(i)) {
                continue;  // the same card: nothing is written over
            }
            if (replaced) {
                replaced->Append(existing.At(at));
            }
            existing.Replace(at, incoming.At(i));
            ++counts.overwritten;
        } else if (overwrite) {
            // More cards of this name come than are here: the rest are added after them.
            existing.Append(incoming.At(i));
            ++counts.added;
        }
    }
    return counts;
}

ImportOutcome ImportBackup(const std::filesystem::path& dataFolder, const std::filesystem::path& backup,
                           const ImportOptions& options, const ImportLog& fullLog) {
    ImportOutcome outcome;
    // A backup of endless small blocks gives a log of millions of lines: the first ones and a count.
    std::size_t logged = 0;
    const ImportLog log = [&](const std::string& line) {
        if (logged++ < options.mostLogLines) {
            fullLog(line);
        }
    };
    struct CountLeftOut {
        const std::size_t& logged;
        const ImportOptions& options;
        const ImportLog& log;
        ~CountLeftOut() {
            if (logged > options.mostLogLines) {
                log(ToStoredText("（另有 " + std::to_string(logged - options.mostLogLines) + " 行记录没有列出）"));
            }
        }
    } countLeftOut{logged, options, fullLog};
    FileSource source;
    if (source.Open(backup)) {
        outcome.end = ImportEnd::CannotOpen;
        return outcome;
    }
    BackupReader reader(source, backup);
    if (StoreError error = reader.ReadHeader()) {
        outcome.end = error.kind == StoreErrorKind::BadHeader ? ImportEnd::BadHeader : ImportEnd::Failed;
        outcome.error = error;
        return outcome;
    }
    if (!options.dryRun) {
        if (StoreError error = CreateFolder(dataFolder)) {
            outcome.end = ImportEnd::Failed;
            outcome.error = error;
            return outcome;
        }
    }
    const auto fail = [&](StoreError error) {
        if (outcome.filesWritten > 0 && !options.dryRun) {
            SyncFolder(dataFolder);
        }
        outcome.end = ImportEnd::Failed;
        outcome.error = std::move(error);
        return outcome;
    };
    std::map<std::filesystem::path, Written> pending;
    // A dry run keeps what it would write; all of it stays within the budget of a backup of this size.
    const std::uint64_t budget = DefaultMemoryBudget(source.Position() + source.Remaining());
    std::uint64_t pendingBytes = 0;
    const auto keepPending = [&](const std::filesystem::path& file, Written written) {
        pendingBytes += sizeof(Written) + written.name.size() + written.cards.Size() * CardTable::kRecordOverhead;
        pending[file] = std::move(written);
        return pendingBytes <= budget ? StoreError{}
                                      : StoreError{StoreErrorKind::Damaged, backup, "导入记录超出了可用内存"};
    };
    std::string name;
    CardTable incoming;
    // The category the last block went into, as it is now on disk.
    std::filesystem::path lastFile;
    Written last;
    for (int library = 0; library < kLibraryCount; ++library) {
        log("");
        log(Stored(kLibraryMarkers[library]));
        std::int32_t blocks = 0;
        if (StoreError error = reader.ReadSectionCount(blocks)) {
            return fail(error);
        }
        CategoryIndex index(dataFolder, library);
        for (std::int32_t block = 0; block < blocks; ++block) {
            if (options.stop && options.stop->load(std::memory_order_relaxed)) {
                if (outcome.filesWritten > 0 && !options.dryRun) {
                    SyncFolder(dataFolder);
                }
                outcome.end = ImportEnd::Stopped;
                return outcome;
            }
            std::int32_t incomingCount = 0;
            if (StoreError error = reader.ReadBlockHead(name, incomingCount)) {
                return fail(error);
            }
            const std::filesystem::path* match = index.Find(name);
            if (!match && !options.dryRun) {
                // A category of a new name: the block's cards become its file as they are, without a table.
                const std::filesystem::path file = index.NewFile(name);
                AtomicFileWriter writer(file);
                StoreError error = writer.Open();
                if (!error) {
                    WriteCategoryHead(writer, name, incomingCount);
                    error = reader.CopyBlockCards(incomingCount, writer);
                }
                if (error || (error = writer.Commit(kLater))) {
                    return fail(error.file.empty() ? StoreError{error.kind, file, error.reason} : error);
                }
                ++outcome.filesWritten;
                log(Stored(" ++ ") + name + Stored(" "));
                log(Stored(Filled(" ++++++++++++++++++++++++++++++ 加入新卡片:[%d]", incomingCount)));
                continue;
            }
            if (StoreError error = reader.ReadBlockCards(incomingCount, incoming)) {
                return fail(error);
            }
            incomingCount = static_cast<std::int32_t>(incoming.Size());
            if (match) {
                Written merged;
                if (const auto earlier = pending.find(*match); earlier != pending.end()) {
                    merged.name = earlier->second.name;
                    merged.cards = earlier->second.cards;
                } else if (*match == lastFile) {
                    // Blocks of one name one after another: the category as this import left it, not read again.
                    merged = last;
                } else {
                    std::int32_t count = 0;
                    // A category that cannot be read whole is never written back from the part that was read.
                    if (StoreError error = ReadCategoryFile(*match, ReadMode::ContentsOnDemand, HeaderCheck::Check,
                                                            {merged.name, count, &merged.cards})) {
                        return fail(error);
                    }
                }
                const int existingCount = static_cast<int>(merged.cards.Size());
                CardTable replaced;
                const MergeCounts counts = MergeCards(merged.cards, incoming, options.overwrite, &replaced);
                // A category that gains nothing keeps its file as it is: the same cards, not written again.
                const bool changed = counts.added > 0 || counts.overwritten > 0;
                if (changed && !options.dryRun) {
                    // What the import writes over is kept in the recycle bin first.
                    if (StoreError error = RecycleBin(dataFolder).TrashCardsWhile(library, name, replaced, [&] {
                            if (StoreError kept =
                                    CardHistory(dataFolder).KeepCards(library, name, replaced, VersionSource::Import)) {
                                return kept;
                            }
                            return WriteCategoryFile(*match, name, merged.cards, kLater);
                        })) {
                        return fail(error);
                    }
                    merged.name = name;
                } else if (changed) {
                    merged.name = name;
                    if (StoreError error = keepPending(*match, std::move(merged))) {
                        return fail(error);
                    }
                }
                if (!options.dryRun) {
                    lastFile = *match;
                    last = std::move(merged);
                }
                outcome.filesWritten += changed ? 1 : 0;
                log(Stored(" ++ ") + name);
                log(Stored(Filled(" 原卡片:[%d],待加卡片:[%d],新加:[%d],覆盖:[%d] ", existingCount, incomingCount,
                                  counts.added, counts.overwritten)));
                log(Stored(" +++++++++++++++++++++++++++++++++++++++++++++++++"));
                continue;
            }
            // A dry run keeps what it would have written.
            const std::filesystem::path file = index.NewFile(name);
            if (StoreError error = keepPending(file, Written{name, incoming})) {
                return fail(error);
            }
            ++outcome.filesWritten;
            log(Stored(" ++ ") + name + Stored(" "));
            log(Stored(Filled(" ++++++++++++++++++++++++++++++ 加入新卡片:[%d]", incomingCount)));
        }
    }
    if (outcome.filesWritten > 0 && !options.dryRun) {
        SyncFolder(dataFolder);
    }
    return outcome;
}

}  // namespace quillet
