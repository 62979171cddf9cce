/*
 * Checks the three-way merge of card tables and the copy merger that folds many copies into one
 * kept table. Cards are built from strings of the form "name=text@address" and written back the
 * same way, so every case reads as plain strings. The first test runs base, ours and theirs
 * through MergeConcurrentChanges. It checks the merged order, the names reported as changed on
 * both sides, and that each name put beside a card is present in the result. The second test feeds
 * the same random copies to one CopyMerger and, one after another, to MergeCopyInto, and requires
 * equal results after every copy.
 */
#include "store/card_merge.h"

#include <gtest/gtest.h>

#include <random>

#include "store/codec.h"

namespace quillet {
namespace {

// Cards written as "name=text"; a site as "name=text@address". Names are ASCII but for the card kept beside.
CardTable Cards(const std::vector<std::string>& cards) {
    CardTable table;
    for (const std::string& card : cards) {
        // Every case string has an '=', so no check is made; the name is everything before the
        // first one.
        const std::size_t equals = card.find('=');
        const std::size_t at = card.find('@');
        table.Append({card.substr(0, equals), card.substr(equals + 1, at == std::string::npos ? at : at - equals - 1),
                      at == std::string::npos ? "" : card.substr(at + 1)});
    }
    return table;
}

std::vector<std::string> Written(const CardTable& table) {
    std::vector<std::string> cards;
    for (std::size_t i = 0; i < table.Size(); ++i) {
        const CardRecord& card = table.At(i);
        // The inverse of Cards: the name goes back from stored form through ToUtf8, and '@' is
        // added only for a non-empty address, so a card without an address round-trips unchanged.
        cards.push_back(ToUtf8(card.name) + "=" + card.content + (card.address.empty() ? "" : "@" + card.address));
    }
    return cards;
}

// what labels the case in traces; base, ours and theirs are the three inputs; merged is the
// expected order of the result; bothChanged lists the names expected in the notice.
struct MergeCase {
    const char* what;
    std::vector<std::string> base, ours, theirs, merged, bothChanged;
};

TEST(ConcurrentMerge, eachSidesChangesSurvive_andACardBothChangedKeepsBothTexts) {
    // Where both sides gave one card different texts, our text keeps the name and theirs moves to
    // a new card named with the fixed suffix, placed right after ours. If that name is already
    // taken, the suffix gets " 2", as the last case shows.
    const MergeCase cases[] = {
        {"nobody changed anything", {"a=1", "b=2"}, {"a=1", "b=2"}, {"a=1", "b=2"}, {"a=1", "b=2"}, {}},
        {"they added, we changed another", {"a=1"}, {"a=x"}, {"a=1", "n=9"}, {"a=x", "n=9"}, {}},
        {"each changed a different card", {"a=1", "b=2"}, {"a=x", "b=2"}, {"a=1", "b=y"}, {"a=x", "b=y"}, {}},
        {"they removed one, we changed another", {"a=1", "b=2"}, {"a=1", "b=y"}, {"b=2"}, {"b=y"}, {}},
        {"we removed what they changed: theirs stays", {"a=1", "b=2"}, {"b=2"}, {"a=t", "b=2"}, {"a=t", "b=2"}, {}},
        {"they removed what we changed: ours stays", {"a=1", "b=2"}, {"a=x", "b=2"}, {"b=2"}, {"a=x", "b=2"}, {}},
        {"both removed it", {"a=1", "b=2"}, {"b=2"}, {"b=2"}, {"b=2"}, {}},
        {"both changed it alike", {"a=1"}, {"a=x"}, {"a=x"}, {"a=x"}, {}},
        {"both changed it differently",
         {"a=1", "b=2"},
         {"a=x", "b=2"},
         {"a=t", "b=2"},
         {"a=x", "a（另一处的修改）=t", "b=2"},
         {"a"}},
        {"a site's address changed on both",
         {"s=d@http://a"},
         {"s=d@http://o"},
         {"s=d@http://t"},
         {"s=d@http://o", "s（另一处的修改）=d@http://t"},
         {"s"}},
        {"they renamed, we changed its text", {"a=1", "b=2"}, {"a=x", "b=2"}, {"r=1", "b=2"}, {"r=x", "b=2"}, {}},
        {"we renamed, they changed its text", {"a=1", "b=2"}, {"r=1", "b=2"}, {"a=t", "b=2"}, {"r=t", "b=2"}, {}},
        {"both renamed it: our name", {"a=1"}, {"r=1"}, {"q=1"}, {"r=1"}, {}},
        {"both added one name alike", {}, {"n=1"}, {"n=1"}, {"n=1"}, {}},
        {"both added one name differently",
         {"a=1"},
         {"a=1", "n=o"},
         {"a=1", "n=t"},
         {"a=1", "n=o", "n（另一处的修改）=t"},
         {"n"}},
        {"an empty category filled on both sides", {}, {"o=1"}, {"t=2"}, {"t=2", "o=1"}, {}},
        {"everything removed on their side", {"a=1", "b=2"}, {"a=1", "b=2", "n=3"}, {}, {"n=3"}, {}},
        {"two cards of one name, each side changed one",
         {"d=1", "d=2"},
         {"d=x", "d=2"},
         {"d=1", "d=y"},
         {"d=x", "d=y"},
         {}},
        {"we reordered, they added after b",
         {"a=1", "b=2", "c=3"},
         {"c=3", "a=1", "b=2"},
         {"a=1", "b=2", "n=9", "c=3"},
         {"c=3", "a=1", "b=2", "n=9"},
         {}},
        {"they reordered, we added at the end",
         {"a=1", "b=2"},
         {"a=1", "b=2", "n=9"},
         {"b=2", "a=1"},
         {"b=2", "a=1", "n=9"},
         {}},
        {"the name beside is taken",
         {"a=1", "a（另一处的修改）=old"},
         {"a=x", "a（另一处的修改）=old"},
         {"a=t", "a（另一处的修改）=old"},
         {"a=x", "a（另一处的修改 2）=t", "a（另一处的修改）=old"},
         {"a"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the name before the first '=' goes through ToStoredText, so names carrying the
        // suffix reach the merge in stored form, as they would from disk; content and address pass
        // through unchanged.
        const auto stored = [](std::vector<std::string> cards) {
            for (std::string& card : cards) {
                card = ToStoredText(card.substr(0, card.find('='))) + card.substr(card.find('='));
            }
            return Cards(cards);
        };
        const ConcurrentMerge merged = MergeConcurrentChanges(stored(c.base), stored(c.ours), stored(c.theirs));
        EXPECT_EQ(Written(merged.cards), c.merged);
        std::vector<std::string> bothChanged;
        // The merge reports stored names, so they are turned back to UTF-8 before comparing with
        // the case.
        for (const std::string& name : merged.bothChanged) {
            bothChanged.push_back(ToUtf8(name));
        }
        EXPECT_EQ(bothChanged, c.bothChanged);
        // The names the notice gives are the ones the cards got.
        ASSERT_EQ(merged.beside.size(), merged.bothChanged.size());
        for (const std::string& beside : merged.beside) {
            // FindFirst returns Size() for a missing name, so any smaller index means a card with
            // that name exists.
            EXPECT_LT(merged.cards.FindFirst(beside), merged.cards.Size()) << ToUtf8(beside);
        }
    }
}

// Many copies merged at once give what merging them one after another into what the last one made gives: the
// same cards in the same order, the same counts, whatever the copies hold.
TEST(CopyMerger, manyCopiesAtOnce_equalOneAfterAnother) {
    // A fixed seed keeps every round reproducible.
    std::mt19937 random(20261214);
    const auto randomCards = [&](std::size_t count) {
        std::vector<std::string> cards;
        for (std::size_t i = 0; i < count; ++i) {
            // Six letters for names and three values for texts make duplicate names and clashing
            // texts common in each copy.
            cards.push_back(std::string(1, static_cast<char>('a' + random() % 6)) + "=" + std::to_string(random() % 3));
        }
        return Cards(cards);
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const CardTable kept = randomCards(random() % 5);
        // The merger keeps its state across all four copies, while oneByOne is replaced each time
        // by what MergeCopyInto made of it and the copy.
        CopyMerger merger(kept);
        CardTable oneByOne = kept;
        for (int copy = 0; copy < 4; ++copy) {
            const CardTable cards = randomCards(random() % 6);
            std::size_t added = 0;
            std::vector<std::string> bothChanged;
            merger.Merge(cards, added, bothChanged);
            std::size_t addedOne = 0;
            ConcurrentMerge one = MergeCopyInto(oneByOne, cards, &addedOne);
            oneByOne = std::move(one.cards);
            EXPECT_EQ(added, addedOne);
            EXPECT_EQ(bothChanged, one.bothChanged);
            EXPECT_EQ(Written(merger.Cards()), Written(oneByOne));
        }
    }
}

}  // namespace
}  // namespace quillet
