#include "card_merge.h"

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "codec.h"

namespace quillet {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Which card of a side is which card of the base.
struct Matching {
    std::vector<std::size_t> sideOfBase;  // per base card: its card on the side, or kNone (removed there)
    std::vector<std::size_t> baseOfSide;  // per card of the side: its base card, or kNone (new there)
};

Matching Match(const CardTable& base, const CardTable& side) {
    Matching matching{std::vector<std::size_t>(base.Size(), kNone), std::vector<std::size_t>(side.Size(), kNone)};
    std::unordered_map<std::string, std::vector<std::size_t>> baseByName;
    for (std::size_t i = 0; i < base.Size(); ++i) {
        baseByName[std::string(base.NameAt(i))].push_back(i);
    }
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t j = 0; j < side.Size(); ++j) {
        const std::string name(side.NameAt(j));
        const auto found = baseByName.find(name);
        const std::size_t k = seen[name]++;
        if (found != baseByName.end() && k < found->second.size()) {
            matching.sideOfBase[found->second[k]] = j;
            matching.baseOfSide[j] = found->second[k];
        }
    }
    // A card left without its name on both counts may have been renamed: the same text and address tell.
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> unmatchedBase;
    for (std::size_t i = base.Size(); i-- > 0;) {
        if (matching.sideOfBase[i] == kNone) {
            const CardRecord& card = base.At(i);
            unmatchedBase[{card.content, card.address}].push_back(i);
        }
    }
    if (unmatchedBase.empty()) {
        return matching;
    }
    for (std::size_t j = 0; j < side.Size(); ++j) {
        if (matching.baseOfSide[j] != kNone) {
            continue;
        }
        const CardRecord& card = side.At(j);
        const auto found = unmatchedBase.find({card.content, card.address});
        if (found != unmatchedBase.end() && !found->second.empty()) {
            const std::size_t i = found->second.back();
            found->second.pop_back();
            matching.sideOfBase[i] = j;
            matching.baseOfSide[j] = i;
        }
    }
    return matching;
}

std::optional<CardRecord> Version(const CardTable& side, std::size_t index) {
    return index == kNone ? std::nullopt : std::optional<CardRecord>(side.At(index));
}

bool SameText(const CardRecord& a, const CardRecord& b) { return a.content == b.content && a.address == b.address; }

// The name of the card that keeps the other side's text of `name`: free among `taken`, which then holds it.
std::string NameBeside(const std::string& name, std::set<std::string>& taken) {
    std::string candidate = name + ToStoredText("（另一处的修改）");
    for (int n = 2; taken.contains(candidate); ++n) {
        candidate = name + ToStoredText("（另一处的修改 " + std::to_string(n) + "）");
    }
    taken.insert(candidate);
    return candidate;
}

// Builds the merged cards: each item (a base card, or a card new on one side) becomes none, one or two cards.
class Merger {
public:
    Merger(const CardTable& base, const CardTable& ours, const CardTable& theirs)
        : m_base(base),
          m_ours(ours),
          m_theirs(theirs),
          m_oursMatch(Match(base, ours)),
          m_theirsMatch(Match(base, theirs)),
          m_items(base.Size() + ours.Size() + theirs.Size()) {
        for (const CardTable* table : {&base, &ours, &theirs}) {
            for (std::size_t i = 0; i < table->Size(); ++i) {
                m_taken.insert(std::string(table->NameAt(i)));
            }
        }
    }

    ConcurrentMerge Run() {
        for (std::size_t i = 0; i < m_base.Size(); ++i) {
            MergeBaseCard(i);
        }
        MergeNewCards();
        ConcurrentMerge merged;
        merged.bothChanged = std::move(m_bothChanged);
        merged.beside = std::move(m_beside);
        for (const std::size_t item : Order()) {
            for (CardRecord& card : m_items[item]) {
                merged.cards.Append(std::move(card));
            }
        }
        return merged;
    }

private:
    std::size_t OursItem(std::size_t j) const {
        return m_oursMatch.baseOfSide[j] != kNone ? m_oursMatch.baseOfSide[j] : m_base.Size() + j;
    }
    std::size_t TheirsItem(std::size_t j) const {
        return m_theirsMatch.baseOfSide[j] != kNone ? m_theirsMatch.baseOfSide[j] : m_base.Size() + m_ours.Size() + j;
    }

    void BothChanged(std::vector<CardRecord>& item, CardRecord ours, CardRecord theirs) {
        m_bothChanged.push_back(ours.name);
        theirs.name = NameBeside(theirs.name, m_taken);
        m_beside.push_back(theirs.name);
        item = {std::move(ours), std::move(theirs)};
    }

    void MergeBaseCard(std::size_t i) {
        const CardRecord base = m_base.At(i);
        std::optional<CardRecord> ours = Version(m_ours, m_oursMatch.sideOfBase[i]);
        std::optional<CardRecord> theirs = Version(m_theirs, m_theirsMatch.sideOfBase[i]);
        std::vector<CardRecord>& item = m_items[i];
        if (ours && *ours == base) {
            if (theirs) {
                item.push_back(std::move(*theirs));
            }
        } else if (!theirs || *theirs == base) {
            // Ours changed or removed it, or they removed what we changed: our side stands.
            if (ours) {
                item.push_back(std::move(*ours));
            }
        } else if (!ours) {
            item.push_back(std::move(*theirs));  // we removed what they changed: their change stays
        } else {
            const std::string& name = ours->name != base.name ? ours->name : theirs->name;
            if (SameText(*ours, *theirs) || SameText(*theirs, base)) {
                item.push_back({name, std::move(ours->content), std::move(ours->address)});
            } else if (SameText(*ours, base)) {
                item.push_back({name, std::move(theirs->content), std::move(theirs->address)});
            } else {
                ours->name = name;
                BothChanged(item, std::move(*ours), std::move(*theirs));
            }
        }
    }

    void MergeNewCards() {
        // A card both sides added under one name is one card when it says the same, two otherwise.
        std::unordered_map<std::string, std::vector<std::size_t>> theirsNew;
        for (std::size_t j = 0; j < m_theirs.Size(); ++j) {
            if (m_theirsMatch.baseOfSide[j] == kNone) {
                theirsNew[std::string(m_theirs.NameAt(j))].push_back(j);
                m_items[TheirsItem(j)].push_back(m_theirs.At(j));
            }
        }
        for (std::size_t j = 0; j < m_ours.Size(); ++j) {
            if (m_oursMatch.baseOfSide[j] != kNone) {
                continue;
            }
            CardRecord ours = m_ours.At(j);
            const auto found = theirsNew.find(ours.name);
            if (found == theirsNew.end() || found->second.empty()) {
                m_items[OursItem(j)].push_back(std::move(ours));
                continue;
            }
            std::vector<CardRecord>& theirsItem = m_items[TheirsItem(found->second.front())];
            found->second.erase(found->second.begin());
            if (!SameText(ours, theirsItem.front())) {
                CardRecord theirs = std::move(theirsItem.front());
                theirsItem.clear();
                BothChanged(m_items[OursItem(j)], std::move(ours), std::move(theirs));
            }
        }
    }

    // Our order when we reordered the cards, theirs otherwise; the other side's items that order lacks follow
    // the item they followed on their side.
    std::vector<std::size_t> Order() const {
        std::vector<std::size_t> oursOrder;
        std::vector<std::size_t> theirsOrder;
        for (std::size_t j = 0; j < m_ours.Size(); ++j) {
            oursOrder.push_back(OursItem(j));
        }
        for (std::size_t j = 0; j < m_theirs.Size(); ++j) {
            theirsOrder.push_back(TheirsItem(j));
        }
        const bool oursReordered = Reordered(oursOrder);
        const std::vector<std::size_t>& skeleton = oursReordered ? oursOrder : theirsOrder;
        const std::vector<std::size_t>& other = oursReordered ? theirsOrder : oursOrder;
        std::vector<bool> placed(m_items.size(), false);
        for (const std::size_t item : skeleton) {
            placed[item] = true;
        }
        // Followers of an item (kNone: of the start), in the other side's order; what the other side has after
        // its last item the order has too goes to the end, as new cards at the end of a category do.
        std::unordered_map<std::size_t, std::vector<std::size_t>> followers;
        std::vector<std::size_t> atTheEnd;
        std::size_t lastShared = 0;
        for (std::size_t k = 0; k < other.size(); ++k) {
            if (placed[other[k]]) {
                lastShared = k + 1;
            }
        }
        std::size_t anchor = kNone;
        for (std::size_t k = 0; k < other.size(); ++k) {
            if (!placed[other[k]]) {
                (k >= lastShared ? atTheEnd : followers[anchor]).push_back(other[k]);
            }
            anchor = other[k];
        }
        std::vector<std::size_t> order;
        const auto emit = [&](auto&& self, std::size_t item) -> void {
            order.push_back(item);
            if (const auto found = followers.find(item); found != followers.end()) {
                for (const std::size_t follower : found->second) {
                    self(self, follower);
                }
            }
        };
        if (const auto found = followers.find(kNone); found != followers.end()) {
            for (const std::size_t follower : found->second) {
                emit(emit, follower);
            }
        }
        for (const std::size_t item : skeleton) {
            emit(emit, item);
        }
        order.insert(order.end(), atTheEnd.begin(), atTheEnd.end());
        return order;
    }

    // The base cards of a side out of their base order.
    bool Reordered(const std::vector<std::size_t>& items) const {
        std::size_t last = 0;
        bool any = false;
        for (const std::size_t item : items) {
            if (item < m_base.Size()) {
                if (any && item < last) {
                    return true;
                }
                last = item;
                any = true;
            }
        }
        return false;
    }

    const CardTable& m_base;
    const CardTable& m_ours;
    const CardTable& m_theirs;
    const Matching m_oursMatch;
    const Matching m_theirsMatch;
    std::vector<std::vector<CardRecord>> m_items;
    std::set<std::string> m_taken;
    std::vector<std::string> m_bothChanged;
    std::vector<std::string> m_beside;
};

}  // namespace

ConcurrentMerge MergeConcurrentChanges(const CardTable& base, const CardTable& ours, const CardTable& theirs) {
    return Merger(base, ours, theirs).Run();
}

ConcurrentMerge MergeCopyInto(const CardTable& kept, const CardTable& copy, std::size_t* added) {
    CopyMerger merger(kept);
    ConcurrentMerge merged;
    std::size_t count = 0;
    merger.Merge(copy, count, merged.bothChanged);
    merged.cards = merger.Cards();
    if (added) {
        *added = count;
    }
    return merged;
}

CopyMerger::CopyMerger(const CardTable& kept) : m_keptSize(kept.Size()) {
    m_cards.reserve(kept.Size());
    for (std::size_t i = 0; i < kept.Size(); ++i) {
        CardRecord card = kept.At(i);
        m_taken.insert(card.name);
        m_present.insert({card.name, {card.content, card.address}});
        m_byName[card.name].push_back(i);
        m_cards.push_back(std::move(card));
    }
    m_after.resize(m_cards.size());
    m_removed.resize(m_cards.size(), false);
}

void CopyMerger::Merge(const CardTable& copy, std::size_t& added, std::vector<std::string>& bothChanged) {
    // Nothing is known of the past: every difference is a change of both sides.
    class NoBase final : public CopyMergeBase {
    public:
        bool Replaced(const CardRecord&) const override { return false; }
        bool Deleted(const CardRecord&) const override { return false; }
        bool DeletedName(const std::string&) const override { return false; }
    };
    CopyMergeCounts counts;
    Merge(copy, NoBase(), counts);
    added = counts.added;
    bothChanged.insert(bothChanged.end(), counts.bothChanged.begin(), counts.bothChanged.end());
}

void CopyMerger::Merge(const CardTable& copy, const CopyMergeBase& base, CopyMergeCounts& counts, bool copyIsMine) {
    // A card of the copy that is there already, under its name or beside it, is not added again: merging one
    // copy twice changes nothing.
    const auto alreadyThere = [&](const CardRecord& card) {
        if (m_present.contains({card.name, {card.content, card.address}})) {
            return true;
        }
        const std::string beside = card.name + ToStoredText("（另一处的修改");
        for (auto it = m_present.lower_bound({beside, {}}); it != m_present.end() && it->first.starts_with(beside);
             ++it) {
            if (it->second == std::pair(card.content, card.address)) {
                return true;
            }
        }
        return false;
    };
    // The cards this copy adds are matched by name only from the next copy on, as if each copy were merged
    // into the category the ones before it made.
    std::vector<std::size_t> fresh;
    std::map<std::size_t, std::vector<std::size_t>> beside;  // placed right after a card, before earlier copies'
    std::unordered_map<std::string, std::size_t> seen;
    std::vector<bool> matched(m_cards.size(), false);
    for (std::size_t j = 0; j < copy.Size(); ++j) {
        CardRecord card = copy.At(j);
        const auto found = m_byName.find(card.name);
        const std::size_t k = seen[card.name]++;
        const bool named = found != m_byName.end() && k < found->second.size();
        if (named) {
            matched[found->second[k]] = true;
        }
        if (alreadyThere(card)) {
            continue;
        }
        if (named) {
            CardRecord& there = m_cards[found->second[k]];
            const bool copyBehind = base.Replaced(card);
            const bool thereBehind = base.Replaced(there);
            if (copyBehind && !thereBehind) {
                continue;  // changed here only: this side's text stands
            }
            if (thereBehind && !copyBehind) {
                // Changed there only: the copy's text, in the card's place.
                m_present.insert({card.name, {card.content, card.address}});
                there.content = std::move(card.content);
                there.address = std::move(card.address);
                m_changed = true;
                ++counts.takenFromCopy;
                continue;
            }
        } else if (base.Deleted(card)) {
            continue;  // deleted here, unchanged there: it stays deleted
        }
        m_present.insert({card.name, {card.content, card.address}});
        const std::size_t node = m_cards.size();
        if (named) {
            if (copyIsMine) {
                // The reader's own text keeps the name; the other side's goes beside it.
                CardRecord& there = m_cards[found->second[k]];
                std::swap(there.content, card.content);
                std::swap(there.address, card.address);
            }
            counts.bothChanged.push_back(card.name);
            card.name = NameBeside(card.name, m_taken);
            counts.beside.push_back(card.name);
            beside[found->second[k]].push_back(node);
        } else {
            if (base.DeletedName(card.name)) {
                ++counts.undeleted;
            }
            m_taken.insert(card.name);
            m_atEnd.push_back(node);
            ++counts.added;
        }
        m_cards.push_back(std::move(card));
        m_after.emplace_back();
        m_removed.push_back(false);
        fresh.push_back(node);
        m_changed = true;
    }
    // A card of the category the copy lacks, deleted there as it stands here: it goes here too (the bin has it).
    for (std::size_t node = 0; node < matched.size(); ++node) {
        if (!matched[node] && !m_removed[node] && base.Deleted(m_cards[node])) {
            m_removed[node] = true;
            m_changed = true;
            ++counts.deletedThere;
        }
    }
    for (const auto& [card, nodes] : beside) {
        m_after[card].insert(m_after[card].begin(), nodes.begin(), nodes.end());
    }
    for (const std::size_t node : fresh) {
        m_byName[m_cards[node].name].push_back(node);
    }
}

void CopyMerger::Emit(std::size_t node, CardTable& cards) const {
    if (!m_removed[node]) {
        cards.Append(m_cards[node]);
    }
    for (const std::size_t next : m_after[node]) {
        Emit(next, cards);
    }
}

CardTable CopyMerger::Cards() const {
    CardTable cards;
    for (std::size_t i = 0; i < m_keptSize; ++i) {
        Emit(i, cards);
    }
    for (const std::size_t node : m_atEnd) {
        Emit(node, cards);
    }
    return cards;
}

}  // namespace quillet
