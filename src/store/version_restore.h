#pragma once

#include <string>

#include "card_history.h"
#include "store_error.h"

namespace quillet {

class CardStore;

// Where a card is now: the card a version is brought back into.
struct CardPlace {
    int library = 0;
    std::string categoryName;  // stored text
    std::string cardName;      // stored text
};

// Saves the version's text (and a site's address) as the text of the card at `place`, keeping the card's
// present text as a version of its own, so that a restore can be undone. Through the open category when it is
// that category, so the windows showing it stay in step; else straight into the category's file. Needs the
// data folder's lock, taken here when it is not held.
StoreError RestoreVersion(CardStore& store, const CardPlace& place, const CardVersion& version);

}  // namespace quillet
