/*
 * Turns the card store's listener calls into Qt signals and funnels five of them into the
 * catch-all changed signal. The two merge notifications are queued to the event loop with copies
 * of their lists, so receivers run only after the current call returns.
 */
#include "shell/store_signals.h"

namespace quillet {

StoreSignals::StoreSignals(CardStore& store, QObject* parent) : QObject(parent) {
    store.AddListener(*this);
    connect(this, &StoreSignals::categoriesChanged, this, &StoreSignals::changed);
    connect(this, &StoreSignals::openCategoryChanged, this, &StoreSignals::changed);
    connect(this, &StoreSignals::selectionChanged, this, &StoreSignals::changed);
    connect(this, &StoreSignals::openCategoryMerged, this, &StoreSignals::changed);
    connect(this, &StoreSignals::changedOnDisk, this, &StoreSignals::changed);
}

void StoreSignals::ConflictCopiesMerged(const std::vector<ConflictCopyMerged>& merged) {
    QMetaObject::invokeMethod(
        this, [this, merged] { emit conflictCopiesMerged(merged); }, Qt::QueuedConnection);
}

void StoreSignals::OpenCategoryMerged(const std::vector<std::string>& bothChanged,
                                      const std::vector<std::string>& beside) {
    QMetaObject::invokeMethod(
        this, [this, bothChanged, beside] { emit openCategoryMerged(bothChanged, beside); }, Qt::QueuedConnection);
}

}  // namespace quillet
