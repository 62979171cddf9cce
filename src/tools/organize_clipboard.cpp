/*
 * Keeps the organize tool's own clipboard: cards copied or cut from categories, each cut card with
 * the category it came from and its place there. It also builds the card tables that a paste and a
 * cut write. Take and PasteInto match cards by name through FirstByName, which keeps the first
 * position of a name and also learns cards added during the same call, so two cards of one name in
 * a batch meet each other. MarkPlaced, ForgetCutCards and Remove change which cards still count as
 * unpasted cuts. The left-behind fingerprints let a later put-back tell whether a category changed
 * since its cut.
 */
#include "tools/organize_clipboard.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace quillet {

namespace {

// The first position of each name: one lookup per card, so big categories take linear time.
class FirstByName final {
public:
    // try_emplace keeps the position noted first for a name; noting the same name again changes
    // nothing.
    void Note(std::string_view name, std::size_t position) { m_first.try_emplace(std::string(name), position); }
    std::optional<std::size_t> Find(std::string_view name) const {
        const auto found = m_first.find(std::string(name));
        return found == m_first.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    }

private:
    std::unordered_map<std::string, std::size_t> m_first;
};

}  // namespace

// Matches against the clipboard as it stands plus the cards added earlier in this same call.
// Ticked positions past the end of `source` are dropped without an error and are not returned.
std::vector<std::size_t> OrganizeClipboard::Take(const CardTable& source, const std::vector<std::size_t>& ticked,
                                                 ExistingCard rule, const std::optional<CutOrigin>& cutFrom) {
    // The places of the cards cut from there before: a card's place now counts them back in.
    std::vector<std::size_t> cutBefore;
    // Only cards still marked as cut from this same origin count; without `cutFrom` the list stays
    // empty and placeOf returns each position unchanged.
    for (const ClipboardCard& card : m_cards) {
        if (cutFrom && card.cutFrom == cutFrom) {
            cutBefore.push_back(card.cutAt);
        }
    }
    std::sort(cutBefore.begin(), cutBefore.end());
    // Turns a position in the shrunken category into one in the category before any of its cuts.
    // Example: cards at 1 and 3 were cut before, and position 2 is asked: 1 ≤ 2 gives 3, then 3 ≤
    // 3 gives 4.
    const auto placeOf = [&cutBefore](std::size_t position) {
        for (const std::size_t earlier : cutBefore) {
            if (earlier > position) {
                break;
            }
            ++position;
        }
        return position;
    };
    FirstByName first;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        first.Note(m_cards[i].card.name, i);
    }
    std::vector<std::size_t> taken;
    for (const std::size_t position : ticked) {
        if (position >= source.Size()) {
            continue;
        }
        const std::optional<std::size_t> here = first.Find(source.NameAt(position));
        if (!here) {
            first.Note(source.NameAt(position), m_cards.size());
            m_cards.push_back({source.At(position), cutFrom, placeOf(position)});
        } else if (rule == ExistingCard::Overwrite && !m_cards[*here].cutFrom) {
            m_cards[*here] = {source.At(position), cutFrom, placeOf(position)};
        } else {
            continue;
        }
        taken.push_back(position);
    }
    return taken;
}

// Works on a copy of `target`. Target names are noted first, so a clipboard card meets the first
// target card of its name, or a card appended earlier in this paste.
OrganizeClipboard::Pasted OrganizeClipboard::PasteInto(const CardTable& target, const std::vector<std::size_t>& ticked,
                                                       ExistingCard rule) const {
    Pasted pasted{target, {}, {}};
    FirstByName first;
    for (std::size_t i = 0; i < target.Size(); ++i) {
        first.Note(target.NameAt(i), i);
    }
    // Which clipboard card each target position we pasted into holds now.
    std::unordered_map<std::size_t, std::size_t> holders;
    for (const std::size_t position : ticked) {
        if (position >= m_cards.size()) {
            continue;
        }
        const CardRecord& card = m_cards[position].card;
        const std::optional<std::size_t> there = first.Find(card.name);
        if (!there) {
            // An appended card is noted at its new position, so a later ticked card of the same
            // name replaces it under Overwrite instead of being appended twice.
            first.Note(card.name, pasted.cards.Size());
            holders[pasted.cards.Size()] = position;
            pasted.cards.Append(card);
        } else if (rule == ExistingCard::Overwrite) {
            // Only a card of the target itself is lost by this; one pasted just before is still in the clipboard.
            if (*there < target.Size() && !holders.contains(*there)) {
                pasted.replaced.Append(target.At(*there));
            }
            pasted.cards.Replace(*there, card);
            // Replaces any earlier holder of this position, which drops that earlier clipboard
            // card from `placed`.
            holders[*there] = position;
        }
    }
    // The map has no order, so the positions are sorted afterwards to come out ascending.
    for (const auto& holder : holders) {
        pasted.placed.push_back(holder.second);
    }
    std::sort(pasted.placed.begin(), pasted.placed.end());
    return pasted;
}

// A card with cutFrom cleared no longer counts for HasUnpastedCut, the recovery file or a
// put-back, and Take may now overwrite it.
void OrganizeClipboard::MarkPlaced(const std::vector<std::size_t>& positions) {
    for (const std::size_t position : positions) {
        if (position < m_cards.size()) {
            m_cards[position].cutFrom.reset();
        }
    }
}

// `positions` must be ascending: one iterator walks them in step with i.
void OrganizeClipboard::Remove(const std::vector<std::size_t>& positions) {
    std::vector<ClipboardCard> kept;
    auto removed = positions.begin();
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        if (removed != positions.end() && *removed == i) {
            ++removed;
            continue;
        }
        kept.push_back(std::move(m_cards[i]));
    }
    m_cards = std::move(kept);
}

// One fingerprint per origin: a later cut from the same category replaces the earlier one.
void OrganizeClipboard::NoteLeftBehind(const CutOrigin& origin, std::uint64_t names) {
    for (auto& [known, print] : m_leftBehind) {
        if (known == origin) {
            print = names;
            return;
        }
    }
    m_leftBehind.emplace_back(origin, names);
}

std::optional<std::uint64_t> OrganizeClipboard::LeftBehind(const CutOrigin& origin) const {
    for (const auto& [known, print] : m_leftBehind) {
        if (known == origin) {
            return print;
        }
    }
    return std::nullopt;
}

// Mixes every byte of every name into a 64-bit value, xor then multiply, with a zero byte after
// each name; the card count is xored in at the end.
std::uint64_t NamesFingerprint(const CardTable& cards) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        for (const char c : cards.NameAt(i)) {
            mix(static_cast<unsigned char>(c));
        }
        mix(0);  // "ab", "c" is not "a", "bc"
    }
    return hash ^ cards.Size();
}

void OrganizeClipboard::ForgetCutCards() {
    for (ClipboardCard& card : m_cards) {
        card.cutFrom.reset();
    }
}

bool OrganizeClipboard::HasUnpastedCut() const {
    return std::any_of(m_cards.begin(), m_cards.end(), [](const ClipboardCard& card) { return card.cutFrom; });
}

std::vector<CutOrigin> OrganizeClipboard::CutOrigins() const {
    std::vector<CutOrigin> origins;
    for (const ClipboardCard& card : m_cards) {
        // A linear search keeps the order origins are first met in and lists each origin once.
        if (card.cutFrom && std::find(origins.begin(), origins.end(), *card.cutFrom) == origins.end()) {
            origins.push_back(*card.cutFrom);
        }
    }
    return origins;
}

CardTable OrganizeClipboard::CutCardsFrom(const CutOrigin& origin) const {
    CardTable cards;
    for (const ClipboardCard& card : m_cards) {
        if (card.cutFrom == origin) {
            cards.Append(card.card);
        }
    }
    return cards;
}

// Walks `positions` in step with the indices as Remove does, so they must be ascending. Example:
// five cards and positions {1, 3} give kept {0, 2, 4} for Reordered.
CardTable WithoutCards(const CardTable& cards, const std::vector<std::size_t>& positions) {
    std::vector<std::size_t> kept;
    kept.reserve(cards.Size());
    auto removed = positions.begin();
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        if (removed != positions.end() && *removed == i) {
            ++removed;
            continue;
        }
        kept.push_back(i);
    }
    return cards.Reordered(kept);
}

}  // namespace quillet
