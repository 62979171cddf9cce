#include "shell/store_signals.h"

namespace quillet {

StoreSignals::StoreSignals(CardStore& store, QObject* parent) : QObject(parent) {
    store.AddListener(*this);
    connect(this, &StoreSignals::categoriesChanged, this, &StoreSignals::changed);
    connect(this, &StoreSignals::openCategoryChanged, this, &StoreSignals::changed);
    connect(this, &StoreSignals::selectionChanged, this, &StoreSignals::changed);
}

}  // namespace quillet
