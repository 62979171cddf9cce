#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "card_table.h"

namespace quillet {

// What two writers made of one category, put together card by card.
struct ConcurrentMerge {
    CardTable cards;
    // Cards both sides changed differently: each keeps our text under its name, and the other side's text went
    // into a card beside it. Names as stored.
    std::vector<std::string> bothChanged;
    std::vector<std::string> beside;  // the names the other side's texts got, in the same order
};

// Merges what we made of `base` (`ours`) with what another writer made of it (`theirs`). A card is the same
// card on each side when it has the same name (the k-th of that name with the k-th), or, having lost its name,
// the same text and address (a rename). What one side changed, added, renamed or removed is applied to what the
// other side left; a card one side removed and the other changed stays, changed. When both changed a card
// differently, our text stays under our name and theirs goes into a card beside it called
// "名称（另一处的修改）": nothing either side wrote is dropped. The order is the side's that reordered (ours if
// both did), with the other side's new cards after the card they followed there.
ConcurrentMerge MergeConcurrentChanges(const CardTable& base, const CardTable& ours, const CardTable& theirs);

// What is known of a category's past where a copy of it and the category differ: whether a card's text was
// replaced by a later one (the card history), whether it was deleted (the recycle bin). A side that holds a
// replaced text, or lacks a card deleted as it stands on the other side, is behind: the other side's change wins.
class CopyMergeBase {
public:
    virtual ~CopyMergeBase() = default;
    virtual bool Replaced(const CardRecord& card) const = 0;
    virtual bool Deleted(const CardRecord& card) const = 0;
    // The bin holds a card of this name, whatever its text.
    virtual bool DeletedName(const std::string& name) const = 0;
};

// What a merge with a base did beyond adding cards, for the notice.
struct CopyMergeCounts {
    std::size_t added = 0;                 // cards only the copy had
    std::size_t takenFromCopy = 0;         // changed on the copy's side only: the copy's text replaced the category's
    std::size_t deletedThere = 0;          // deleted on the copy's side, unchanged on this one: gone here too
    std::size_t undeleted = 0;             // deleted on one side and changed on the other: kept, changed
    std::vector<std::string> bothChanged;  // names as stored, of the cards whose two texts stand side by side
    std::vector<std::string> beside;       // the names the copy's texts got there
};

// Merges a copy of a category whose common past is unknown (a file-sync tool's conflict copy) into the category
// `kept`: nothing is removed. A card of the copy the category lacks is added at the end (`added` counts them);
// one whose name the category has with another text goes beside that card, named as above. A card that is
// there already, under its name or beside it, is not added again.
ConcurrentMerge MergeCopyInto(const CardTable& kept, const CardTable& copy, std::size_t* added = nullptr);

// The same for many copies of one category, each merged into what the ones before made: the category's cards
// are looked up once, not once a copy, so ten thousand copies cost what their cards do.
class CopyMerger final {
public:
    explicit CopyMerger(const CardTable& kept);
    // `added` counts the cards it adds at the end; `bothChanged` gets those it put beside a card of their name.
    void Merge(const CardTable& copy, std::size_t& added, std::vector<std::string>& bothChanged);
    // The same knowing the past: a card one side only changed or deleted takes that side's change. `copyIsMine`:
    // the copy is the reader's own version, whose text of a card both changed keeps the name.
    void Merge(const CardTable& copy, const CopyMergeBase& base, CopyMergeCounts& counts, bool copyIsMine = false);
    bool Changed() const { return m_changed; }
    // The category and every card the copies added, each beside or after where it belongs.
    CardTable Cards() const;

private:
    void Emit(std::size_t node, CardTable& cards) const;

    std::vector<CardRecord> m_cards;                // the category's cards, then the added ones
    std::vector<bool> m_removed;                    // deleted on a copy's side
    std::vector<std::vector<std::size_t>> m_after;  // for each card, the added ones that go right after it
    std::vector<std::size_t> m_atEnd;               // added at the end, in order
    std::size_t m_keptSize = 0;
    bool m_changed = false;
    std::set<std::string> m_taken;
    std::set<std::pair<std::string, std::pair<std::string, std::string>>> m_present;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byName;
};

}  // namespace quillet
