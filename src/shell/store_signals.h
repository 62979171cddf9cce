#pragma once

#include <QObject>

#include "store/card_store.h"

namespace quillet {

// A window's ear on the card store: what other windows, tools and programs changed arrives as Qt signals. Each
// window keeps one for its lifetime and names it as the source of its own announcements, so it never hears
// itself.
class StoreSignals final : public QObject, public StoreListener {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreSignals)

public:
    explicit StoreSignals(CardStore& store, QObject* parent = nullptr);

    void CategoriesChanged(int library) override { emit categoriesChanged(library); }
    void OpenCategoryChanged() override { emit openCategoryChanged(); }
    void SelectionChanged() override { emit selectionChanged(); }
    void OpenCategoryMerged(const std::vector<std::string>& bothChanged,
                            const std::vector<std::string>& beside) override;
    void ChangedOnDisk(int library) override { emit changedOnDisk(library); }
    void ConflictCopiesMerged(const std::vector<ConflictCopyMerged>& merged) override;

signals:
    void categoriesChanged(int library);
    void openCategoryChanged();
    void selectionChanged();
    // After the operation whose write merged, never inside it: the windows it works on are still its own.
    void openCategoryMerged(const std::vector<std::string>& bothChanged, const std::vector<std::string>& beside);
    // Others' writes, seen by the data folder's watcher.
    void changedOnDisk(int library);
    // After the event at hand, as a merge of the open category.
    void conflictCopiesMerged(const std::vector<ConflictCopyMerged>& merged);
    // Any of these: for a window that just reads everything again.
    void changed();
};

}  // namespace quillet
