/*
 * Carries out the organize tool's steps on the card store: choosing a library and a category,
 * copy, cut, paste, putting cut cards back and giving them up. Before a cut lets cards leave a
 * category, the unpasted cut cards are written to a recovery file in the category folder;
 * TakeOverRecovery reads that file at the next start. The session keeps the library, the listed
 * categories and the chosen index, while the store holds the open category, and Cut and Paste
 * refuse unless the two agree. Writes go through WriteInDataFolder, and notices about unreadable
 * category files wait until TakeNotices.
 */
#include "tools/organize_session.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

#include "store/atomic_file.h"
#include "store/backup_file.h"
#include "store/byte_source.h"
#include "store/category_file.h"
#include "store/codec.h"
#include "store/field_writer.h"
#include "store/recycle_bin.h"

namespace quillet {
namespace {

// Matches no library's pattern, so listings, backups and imports pass it by.
constexpr const char* kRecoveryName = "Quillet.cut";
// Where TakeOverRecovery moves a recovery file it could not read, with a number added when that
// name is taken.
constexpr const char* kDamagedRecoveryName = "Quillet.cut.damaged";
// Marks what follows the blocks: for each block whether the category's names after the cut are known, and
// each card's place.
constexpr std::string_view kPlacesMark = "places";

// Stored text is turned into UTF-8 before it is quoted, as the messages it joins are UTF-8
// literals.
std::string Quoted(const std::string& stored) { return "“" + ToUtf8(stored) + "”"; }

// The name check comes first as a cheap filter, then the whole record is compared, so a card of
// the same name with other content does not count.
bool HoldsCard(const CardTable& cards, const CardRecord& card) {
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        if (cards.NameAt(i) == card.name && cards.At(i) == card) {
            return true;
        }
    }
    return false;
}

}  // namespace

OrganizeSession::OrganizeSession(CardStore& store) : m_store(store) {}

std::filesystem::path OrganizeSession::RecoveryFile() const { return m_store.CategoryFolder() / kRecoveryName; }

// exchange hands the notices over and leaves the list empty, so each one is reported once.
std::vector<std::string> OrganizeSession::TakeNotices() { return std::exchange(m_notices, {}); }

// The remembered name is read before the listing, since the steps below can change what is
// remembered.
StoreError OrganizeSession::ChooseLibrary(int library) {
    if (!IsLibrary(library)) {
        return StoreError{StoreErrorKind::Refused, {}, "资料库编号无效"};
    }
    m_library = library;
    m_store.ChooseLibrary(library);
    const std::string remembered = m_store.Remembered(library).categoryName;
    m_categories.clear();
    m_chosen = -1;
    for (const CategoryInfo& info : m_store.ListCategories(library, HeaderCheck::Check)) {
        // CannotOpen ends the listing but keeps what was found; any other error skips only that
        // file and becomes a notice.
        if (info.error.kind == StoreErrorKind::CannotOpen) {
            break;
        }
        if (info.error) {
            m_notices.push_back(info.error.Message());
            continue;
        }
        // The first category with the remembered name is chosen; later ones of that name are
        // listed but not chosen.
        if (m_chosen < 0 && info.name == remembered) {
            m_chosen = static_cast<int>(m_categories.size());
        }
        m_categories.push_back({info.name, info.file});
    }
    // Nothing remembered here: the last category found, as the data bar chooses.
    if (m_chosen < 0 && !m_categories.empty()) {
        m_chosen = static_cast<int>(m_categories.size()) - 1;
    }
    // With no category the open one is closed, but the old name is remembered again, so it is
    // chosen when such a category exists.
    if (m_chosen < 0) {
        m_store.CloseCategory();
        m_store.RememberCategory(library, remembered);
        return {};
    }
    return ChooseCategory(m_chosen);
}

StoreError OrganizeSession::ChooseCategory(int index) {
    if (index < 0 || index >= static_cast<int>(m_categories.size())) {
        return StoreError{StoreErrorKind::Refused, {}, "没有这个类别"};
    }
    m_chosen = index;
    const OrganizeCategory& category = m_categories[static_cast<std::size_t>(index)];
    // An open, unchanged file is not read again.
    if (m_store.IsOpenAndUnchanged(category.file)) {
        return {};
    }
    StoreError error = m_store.OpenCategoryFile(category.file, HeaderCheck::Check);
    if (error) {
        // Nothing is open, so nothing can be written back from the part that was read; the choice is kept.
        m_store.RememberCategory(m_library, category.name, category.file);
    }
    return error;
}

// A failed open leaves no open category or another file, and then Cut and Paste refuse: writing
// back a part that was read would drop the rest.
StoreError OrganizeSession::RefuseUnlessReadWhole(const char* action) const {
    if (m_chosen < 0) {
        return StoreError{StoreErrorKind::Refused, {}, std::string("请先选择一个类别，再") + action};
    }
    const OrganizeCategory& category = m_categories[static_cast<std::size_t>(m_chosen)];
    if (!m_store.Open().IsOpen() || m_store.Open().file != category.file) {
        return StoreError{StoreErrorKind::Refused, category.file,
                          "类别" + Quoted(category.name) + "没有完整读出，不能" + action};
    }
    return {};
}

// Copy does not ask for the whole category, since it writes no file; the snapshot is restored when
// any card's content failed to read.
StoreError OrganizeSession::Copy(const std::vector<std::size_t>& ticked, ExistingCard rule) {
    const OrganizeClipboard before = m_clipboard;
    m_clipboard.Take(Cards(), ticked, rule);
    if (const StoreError& error = Cards().ContentError()) {
        m_clipboard = before;  // a card whose text could not be read is not copied as an empty one
        return error;
    }
    return {};
}

StoreError OrganizeSession::Cut(const std::vector<std::size_t>& ticked, ExistingCard rule) {
    if (StoreError error = RefuseUnlessReadWhole("剪切")) {
        return error;
    }
    const OrganizeClipboard before = m_clipboard;
    const std::vector<std::size_t> taken =
        m_clipboard.Take(Cards(), ticked, rule, CutOrigin{m_library, m_store.Open().storedName});
    if (StoreError error = Cards().ContentError()) {
        m_clipboard = before;
        return error;
    }
    // What the category file will hold after the cut: for cards A, B, C, D with taken {1, 3}, it
    // is A, C. Its fingerprint is noted first so the recovery file written next carries it.
    const CardTable leftBehind = WithoutCards(Cards(), taken);
    m_clipboard.NoteLeftBehind(CutOrigin{m_library, m_store.Open().storedName}, NamesFingerprint(leftBehind));
    return m_store.WriteInDataFolder([&] {
        // The recovery file holds the cards before the category lets them go: a crash in between leaves them
        // in both places, never in neither.
        if (StoreError error = SaveRecovery()) {
            m_clipboard = before;
            return error;
        }
        // The cards are then still in the category: the clipboard is restored and the recovery
        // file written again so it no longer lists them as cut.
        if (StoreError error =
                m_store.WriteOpenCategory(m_store.Open().storedName, leftBehind, VersionSource::Organize)) {
            m_clipboard = before;
            SaveRecovery();
            return error;
        }
        return StoreError{};
    });
}

StoreError OrganizeSession::Paste(const std::vector<std::size_t>& ticked, ExistingCard rule) {
    if (m_clipboard.Empty()) {
        return {};
    }
    if (StoreError error = RefuseUnlessReadWhole("粘贴")) {
        return error;
    }
    // The new table and the replaced cards are built before anything is written; the recycle bin
    // keeps the replaced ones while the category is written.
    OrganizeClipboard::Pasted pasted = m_clipboard.PasteInto(Cards(), ticked, rule);
    return m_store.WriteInDataFolder([&] {
        // The cards written over are kept in the recycle bin before the category lets them go.
        if (StoreError error = RecycleBin(m_store.CategoryFolder())
                                   .TrashCardsWhile(m_library, m_store.Open().storedName, pasted.replaced, [&] {
                                       return m_store.WriteOpenCategory(m_store.Open().storedName, pasted.cards,
                                                                        VersionSource::Organize);
                                   })) {
            return error;
        }
        // MarkPlaced changes only cut cards, so the recovery file is rewritten only when cut cards
        // remain.
        if (m_clipboard.HasUnpastedCut()) {
            m_clipboard.MarkPlaced(pasted.placed);
            // Failing here only means the pasted cards would be offered back once more, never lost.
            return SaveRecovery();
        }
        return StoreError{};
    });
}

// Refuses while cut cards are unpasted: clearing them would lose cards that exist nowhere else.
bool OrganizeSession::Clear() {
    if (m_clipboard.HasUnpastedCut()) {
        return false;
    }
    m_clipboard.Clear();
    return true;
}

// Remembering first makes ChooseLibrary pick this category if the library still has it.
void OrganizeSession::Reopen(int library, const std::string& categoryName) {
    m_store.RememberCategory(library, categoryName);
    ChooseLibrary(library);
}

StoreError OrganizeSession::PutBack() {
    // The starting library and category name are saved first: the loop opens each origin's
    // category in the store, and Reopen returns to them at the end.
    const int library = m_library;
    const std::string chosenName = m_chosen >= 0 ? m_categories[static_cast<std::size_t>(m_chosen)].name
                                                 : m_store.Remembered(library).categoryName;
    StoreError firstError;
    std::vector<std::size_t> putBack;
    for (const CutOrigin& origin : m_clipboard.CutOrigins()) {
        m_store.ChooseLibrary(origin.library);
        std::optional<std::filesystem::path> file;
        for (const CategoryInfo& info : m_store.ListCategories(origin.library, HeaderCheck::Check)) {
            if (!info.error && info.name == origin.categoryName) {
                file = info.file;
                break;
            }
        }
        // A category no longer found under that name is created again, so the cards have somewhere
        // to go.
        StoreError error = file ? m_store.OpenCategoryFile(*file, HeaderCheck::Check)
                                : m_store.CreateCategory(origin.library, origin.categoryName);
        const CardTable& before = m_store.Cards();
        // Nobody changed the category since the cut: the cards go back to their places, else to its end.
        const bool unchanged = m_clipboard.LeftBehind(origin) == NamesFingerprint(before);
        // `placed` holds every card of this origin, even ones already in the category; `returning`
        // only those to be written in.
        std::vector<std::size_t> placed;
        std::vector<std::size_t> returning;
        for (std::size_t i = 0; !error && i < m_clipboard.Size(); ++i) {
            const ClipboardCard& card = m_clipboard.At(i);
            if (card.cutFrom == origin) {
                placed.push_back(i);
                // Already there when a crash came between taking it in and letting it go.
                if (!HoldsCard(before, card.card)) {
                    returning.push_back(i);
                }
            }
        }
        // Only an unchanged category gets the cards back at their places, in cutAt order;
        // otherwise they keep clipboard order.
        if (unchanged) {
            std::stable_sort(returning.begin(), returning.end(), [this](std::size_t a, std::size_t b) {
                return m_clipboard.At(a).cutAt < m_clipboard.At(b).cutAt;
            });
        }
        CardTable cards;
        std::size_t next = 0;
        for (const std::size_t i : returning) {
            const ClipboardCard& card = m_clipboard.At(i);
            // When unchanged, old cards are copied until the table reaches the card's place.
            // Example: old A, C and B with cutAt 1: A is copied, B follows, then C.
            for (; next < before.Size() && (!unchanged || cards.Size() < card.cutAt); ++next) {
                cards.Append(before.At(next));
            }
            cards.Append(card.card);
        }
        for (; next < before.Size(); ++next) {
            cards.Append(before.At(next));
        }
        // A content error in the rebuilt table counts as the error, and this origin is not
        // written.
        if (!error) {
            error = cards.ContentError()
                        ? cards.ContentError()
                        : m_store.WriteOpenCategory(m_store.Open().storedName, cards, VersionSource::Organize);
        }
        // A failing origin keeps its cards in the clipboard and the loop goes on; only the first
        // error is returned.
        if (error) {
            firstError = firstError ? firstError : error;
            continue;
        }
        putBack.insert(putBack.end(), placed.begin(), placed.end());
    }
    // Back where they came from, they are no longer the clipboard's to paste.
    std::sort(putBack.begin(), putBack.end());
    m_clipboard.Remove(putBack);
    // Rewrites the recovery file with the cards that did not go back, or removes it when no cut
    // card is left.
    const StoreError saved = SaveRecovery();
    Reopen(library, chosenName);
    return firstError ? firstError : saved;
}

StoreError OrganizeSession::GiveUpCutCards() {
    return m_store.WriteInDataFolder([this] {
        // Given up, not gone: they go to the recycle bin, each group under the category it came from.
        RecycleBin bin(m_store.CategoryFolder());
        for (const CutOrigin& origin : m_clipboard.CutOrigins()) {
            if (StoreError error =
                    bin.TrashCards(origin.library, origin.categoryName, m_clipboard.CutCardsFrom(origin))) {
                return error;
            }
        }
        // Cut marks are dropped only after every group is in the bin; SaveRecovery then removes
        // the file, as no cut card is left.
        m_clipboard.ForgetCutCards();
        return SaveRecovery();
    });
}

StoreError OrganizeSession::SaveRecovery() const {
    return m_store.WriteInDataFolder([this] { return WriteRecoveryFile(); });
}

StoreError OrganizeSession::WriteRecoveryFile() const {
    const std::filesystem::path file = RecoveryFile();
    // Without unpasted cut cards the file is removed; errors are ignored, a file that is not there
    // included.
    if (!m_clipboard.HasUnpastedCut()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return {};
    }
    AtomicFileWriter writer(file);
    if (StoreError error = writer.Open()) {
        return error;
    }
    FieldWriter fields(writer);
    fields.WriteString(kBackupHeader);
    fields.WriteString(kBackupVersion);
    std::vector<CutOrigin> written;
    // Blocks come grouped by library in ascending order, each library led by its block count;
    // `written` keeps this order for the places section.
    for (int library = 0; library < kLibraryCount; ++library) {
        std::vector<CutOrigin> blocks = m_clipboard.CutOrigins();
        std::erase_if(blocks, [library](const CutOrigin& origin) { return origin.library != library; });
        fields.WriteInt32(static_cast<std::int32_t>(blocks.size()));
        for (const CutOrigin& origin : blocks) {
            if (StoreError error = WriteCategoryBlock(writer, origin.categoryName, m_clipboard.CutCardsFrom(origin))) {
                return error;
            }
            written.push_back(origin);
        }
    }
    // Where the cards stood, after the blocks, where a reader of backups does not look.
    fields.WriteString(kPlacesMark);
    // Per block: whether a fingerprint is known, its low and high 32 bits, then each card's cutAt
    // in clipboard order, the order CutCardsFrom used. Example: a fingerprint of 0x500000007 is
    // written as 7 then 5.
    for (const CutOrigin& origin : written) {
        const std::optional<std::uint64_t> leftBehind = m_clipboard.LeftBehind(origin);
        fields.WriteInt32(leftBehind ? 1 : 0);
        fields.WriteInt32(static_cast<std::int32_t>(leftBehind.value_or(0) & 0xFFFFFFFFu));
        fields.WriteInt32(static_cast<std::int32_t>(leftBehind.value_or(0) >> 32));
        for (const ClipboardCard& card : m_clipboard.Cards()) {
            if (card.cutFrom == origin) {
                fields.WriteInt32(static_cast<std::int32_t>(card.cutAt));
            }
        }
    }
    // An error above returns without calling Commit.
    return writer.Commit();
}

StoreError OrganizeSession::TakeOverRecovery(bool& found, std::uint64_t memoryBudget) {
    found = false;
    const std::filesystem::path file = RecoveryFile();
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) {
        return {};
    }
    FileSource source;
    StoreError error = source.Open(file);
    // All blocks together stay within the budget, not each one alone: a file of endless empty blocks is damage.
    const std::uint64_t budget = memoryBudget > 0 ? memoryBudget : DefaultMemoryBudget(source.Remaining());
    std::uint64_t used = 0;
    BackupReader reader(source, file, budget);
    std::vector<ClipboardCard> cards;
    std::vector<std::pair<CutOrigin, std::size_t>> blocks;  // and the number of cards of each
    if (!error) {
        error = reader.ReadHeader();
    }
    try {
        for (int library = 0; !error && library < kLibraryCount; ++library) {
            std::int32_t count = 0;
            error = reader.ReadSectionCount(count);
            for (std::int32_t block = 0; !error && block < count; ++block) {
                std::string name;
                CardTable table;
                error = reader.ReadBlock(name, table);
                for (std::size_t i = 0; !error && i < table.Size(); ++i) {
                    const CardRecord& card = table.At(i);
                    // Each card is charged its record size plus its strings and block name, so the
                    // check covers what is kept in memory.
                    used += sizeof(ClipboardCard) + name.size() + card.name.size() + card.content.size() +
                            card.address.size();
                    // cutAt starts as the card's index in its block and is replaced when the
                    // places section gives one.
                    cards.push_back({card, CutOrigin{library, name}, i});
                }
                // A block costs its name and one ClipboardCard's size even when it holds no cards.
                used += sizeof(ClipboardCard) + name.size();
                if (!error && used > budget) {
                    error = StoreError{StoreErrorKind::Damaged, file, "剪切恢复文件中的卡片超出了可用内存"};
                }
                if (!error) {
                    blocks.emplace_back(CutOrigin{library, name}, table.Size());
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as an error instead of ending the program.
        error = StoreError{StoreErrorKind::CannotRead, file, "内存不足，剪切恢复文件没有读出"};
    }
    std::vector<std::pair<CutOrigin, std::uint64_t>> leftBehind;
    // With no places section, no fingerprints are known, so a put-back sends the cards to the end
    // of their categories.
    if (std::string mark; !error && reader.ReadExtraString(mark) && mark == kPlacesMark) {
        // Without them (a file of an older run) the cards go back to the end of their categories.
        std::size_t card = 0;
        for (const auto& [origin, count] : blocks) {
            std::int32_t known = 0, low = 0, high = 0;
            // A short places section ends the reading; blocks read before it keep their
            // fingerprints and places.
            if (!reader.ReadExtraInt32(known) || !reader.ReadExtraInt32(low) || !reader.ReadExtraInt32(high)) {
                break;
            }
            if (known == 1) {
                // Each half goes through uint32_t first so a negative int32 does not spread sign
                // bits. Example: low 7, high 5 gives 0x500000007.
                leftBehind.emplace_back(origin, static_cast<std::uint64_t>(static_cast<std::uint32_t>(low)) |
                                                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32);
            }
            for (std::size_t i = 0; i < count; ++i, ++card) {
                std::int32_t at = 0;
                // A negative place is ignored and the in-block index stays.
                if (reader.ReadExtraInt32(at) && at >= 0) {
                    cards[card].cutAt = static_cast<std::size_t>(at);
                }
            }
        }
    }
    if (error) {
        // Whatever could be read of it stays there for a person to look at; it is not ours to throw away.
        // Under a name of its own each time: an earlier damaged file may hold cut cards too.
        for (int n = 1; n < 10000; ++n) {
            const std::string aside = std::string(kDamagedRecoveryName) + (n == 1 ? "" : "." + std::to_string(n));
            const std::filesystem::path target = m_store.CategoryFolder() / aside;
            if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
                error.reason += "（剪切恢复文件已改名为 " + aside + "，其中的卡片可以用它找回）";
                break;
            }
            if (errno != EEXIST) {
                error.reason += "（剪切恢复文件没能改名：" + DescribeErrno(errno) + "）";
                break;
            }
        }
        // On error nothing read is added to the clipboard.
        return error;
    }
    // The recovery file stays: the cards are still unpasted cut cards, and the next SaveRecovery
    // rewrites or removes it.
    for (ClipboardCard& card : cards) {
        m_clipboard.Add(std::move(card));
    }
    for (const auto& [origin, names] : leftBehind) {
        m_clipboard.NoteLeftBehind(origin, names);
    }
    found = !cards.empty();
    return {};
}

}  // namespace quillet
