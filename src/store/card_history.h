#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card_record.h"
#include "store_error.h"

namespace quillet {

class CardTable;

// What made a change that replaced a card's text, name or address.
enum class VersionSource : std::uint8_t {
    Edit = 1,
    Rename = 2,
    Import = 3,
    Organize = 4,
    Merge = 5,
    CommandLine = 6,
    Restore = 7,
};
// The word windows and the tool show for it ("编辑"), UTF-8.
std::string_view SourceLabel(VersionSource source);

// A card as it was before a change replaced it.
struct CardVersion {
    std::string id;            // "<file key>-<sequence>", stable for as long as the version is kept
    std::int64_t savedAt = 0;  // milliseconds since the epoch: when the change replaced it
    VersionSource source = VersionSource::Edit;
    int library = 0;
    std::string categoryName;  // stored text: the category's name after the change
    std::string cardName;      // stored text: the card's name after the change
    bool ofCategory = false;   // the category's own name, kept in card.name; cardName is empty
    CardRecord card;           // what was replaced

    std::uint64_t Bytes() const { return card.name.size() + card.content.size() + card.address.size(); }
};

// How long versions are kept: every one for a while, then one a day, and never more than so many bytes in all
// (the oldest go first).
struct HistoryLimits {
    std::chrono::hours keepEvery{24 * 30};
    std::chrono::hours keepDaily{24 * 365};
    std::uint64_t largestSize = 256ull << 20;
};

struct HistoryUsage {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
};

// The card history: a folder in the data folder that no library's pattern matches, one append-only file for
// each card (and each category's own name), named by a hash of library, category and card. Each version is
// appended and synced before the change that replaces it is written; a version whose change never got written
// is the card's current text and is not shown. A file whose end was cut off by a crash is read up to the cut.
class CardHistory final {
public:
    static constexpr std::string_view kFolderName = "Quillet.history";

    explicit CardHistory(std::filesystem::path dataFolder);

    std::filesystem::path Folder() const;

    // Keeps every card that writing `after` (named `nameAfter`) over `before` (what the file holds now, named
    // `nameBefore`) replaces: a card of the same name whose text or address differs, a card renamed in its
    // place, and the category's old name when it changes. Call it before the write; when it fails, do not write.
    StoreError KeepReplaced(int library, const std::string& nameBefore, const CardTable& before,
                            const std::string& nameAfter, const CardTable& after, VersionSource source) const;
    // Keeps these cards (written over by an import, say), each as a version of the card of its name.
    StoreError KeepCards(int library, const std::string& categoryName, const CardTable& cards,
                         VersionSource source) const;
    // Appends one version; its id is given here. savedAt 0 means now.
    StoreError Keep(CardVersion version) const;
    // Appends these, synced together.
    StoreError KeepAll(std::vector<CardVersion> versions) const;

    // The card's versions, newest first, following its renames and its category's. `current`: the card as it is
    // now (nullptr when it is gone), whose own text is never listed as a version. A damaged file gives what
    // could be read, and the error.
    std::vector<CardVersion> Versions(int library, std::string_view categoryName, std::string_view cardName,
                                      const CardRecord* current, StoreError* error = nullptr) const;
    std::optional<CardVersion> Find(std::string_view id, StoreError* error = nullptr) const;
    // Whether a category of the library was once renamed from one name to the other.
    bool WasRenamed(int library, std::string_view from, std::string_view to) const;

    HistoryUsage Usage() const;
    // Versions older than keepEvery thinned to the newest of each day, older than keepDaily removed, then the
    // oldest until the history holds at most largestSize. Files are rewritten whole, crash-safely.
    StoreError Expire(std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
                      const HistoryLimits& limits = {}) const;

    // A sync tool's conflict copies of history files ("KEY.sync-conflict-….qv", made when two computers kept
    // versions of one card while apart): each copy's records go into its file, each record once, in time order,
    // and the copy goes (kept aside when part of it could not be read). `united` counts the copies.
    StoreError UniteSyncCopies(std::size_t* united = nullptr) const;
    // Those copies, for whoever reports what is left over.
    std::vector<std::filesystem::path> SyncCopies() const;

    static std::int64_t NowMs();

private:
    std::filesystem::path FileOf(std::string_view key) const;
    struct Appending;
    // Writes the record after the file's last whole one, leaving the file open to be synced.
    StoreError AppendTo(const std::filesystem::path& file, const CardVersion& version, Appending& appending) const;
    void Collect(int library, std::string_view categoryName, std::string_view cardName, std::int64_t upTo, int depth,
                 std::vector<CardVersion>& versions, StoreError* error) const;

    std::filesystem::path m_dataFolder;
};

// The 16 hex digits naming a card's history file, or a category's own.
std::string HistoryKey(int library, std::string_view categoryName, std::string_view cardName);
std::string CategoryHistoryKey(int library, std::string_view categoryName);

}  // namespace quillet
