/*
 * Writes a stored card version's content and address back into the card named by a CardPlace. When
 * that category is the one the store has open, the changed table goes through WriteOpenCategory
 * with the Restore source. Otherwise, inside WriteInDataFolder, the category file is found by
 * listing the library and then read, its present table is kept in CardHistory, and the file is
 * rewritten. Restored is the shared step on a table. Versions of a category's name are refused
 * before anything is read.
 */
#include "version_restore.h"

#include "card_store.h"
#include "category_file.h"

namespace quillet {
namespace {

// Returned both when the card name is not in the table and when no readable category of the
// library has the place's name.
StoreError CardGone() {
    return StoreError{
        StoreErrorKind::Refused,
        {},
        "这张卡片已经不在原来的类别里了（删除、改名或移走了）。删除的卡片请先从回收站放回，再恢复它的历史版本"};
}

// The card with the version's text and address, or nothing when that is what it holds already.
std::optional<CardTable> Restored(const CardTable& cards, const CardPlace& place, const CardVersion& version,
                                  StoreError& error) {
    error = {};
    // A result equal to Size() is taken as not found.
    const std::size_t index = cards.FindFirst(place.cardName);
    if (index == cards.Size()) {
        error = CardGone();
        return std::nullopt;
    }
    CardRecord card = cards.At(index);
    // Same content and address: nullopt with the error left empty, so callers return success
    // without writing or keeping any version.
    if (card.content == version.card.content && card.address == version.card.address) {
        return std::nullopt;
    }
    card.content = version.card.content;
    card.address = version.card.address;
    // The change goes into a copy, because the file path still needs the unchanged table for
    // KeepReplaced.
    CardTable changed = cards;
    changed.Replace(index, std::move(card));
    return changed;
}

}  // namespace

StoreError RestoreVersion(CardStore& store, const CardPlace& place, const CardVersion& version) {
    if (version.ofCategory) {
        return StoreError{StoreErrorKind::Refused, {}, "这是类别名称的历史，不是卡片的版本"};
    }
    const OpenCategory& open = store.Open();
    // The open category counts only when both the library and the stored category name match the
    // place.
    if (open.IsOpen() && store.Library() == place.library && open.storedName == place.categoryName) {
        StoreError error;
        const std::optional<CardTable> changed = Restored(store.Cards(), place, version, error);
        return changed ? store.WriteOpenCategory(open.storedName, *changed, VersionSource::Restore) : error;
    }
    return store.WriteInDataFolder([&]() -> StoreError {
        StoreError listError;
        // Categories whose listing carries an error are skipped, as are those with other names; if
        // none remains, the loop ends in CardGone.
        for (const CategoryInfo& info : store.ListCategories(place.library, HeaderCheck::Check)) {
            if (info.error || info.name != place.categoryName) {
                continue;
            }
            std::string name;
            std::int32_t count = 0;
            CardTable cards;
            if (StoreError error = ReadCategoryFile(info.file, ReadMode::ContentsOnDemand, HeaderCheck::Check,
                                                    {name, count, &cards})) {
                return error;
            }
            StoreError error;
            const std::optional<CardTable> changed = Restored(cards, place, version, error);
            if (!changed) {
                return error;
            }
            // The present table is kept as a version before the file is overwritten; if keeping it
            // fails, the file is left untouched.
            if (StoreError kept =
                    CardHistory(store.CategoryFolder())
                        .KeepReplaced(place.library, name, cards, name, *changed, VersionSource::Restore)) {
                return kept;
            }
            return WriteCategoryFile(info.file, name, *changed);
        }
        return CardGone();
    });
}

}  // namespace quillet
