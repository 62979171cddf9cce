#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/card_record.h"
#include "store/card_table.h"

namespace quillet {

class CardStore;

// The command-line verbs that change cards and categories, with the program's checks and messages. Each reads
// what it changes whole and refuses before writing anything when any part cannot be done; writes go through the
// store's checked writer (which merges what others wrote meanwhile), and what is removed or written over is kept
// in the recycle bin. Names and texts are UTF-8; each returns the exit status (0 done, 1 refused).
class CardChanges final {
public:
    CardChanges(CardStore& store, int library, std::ostream& out, std::ostream& err);

    // A text with line ends as stored.
    int SetText(const std::string& category, const std::string& card, const std::string& text);
    int SetAddress(const std::string& category, const std::string& card, const std::string& address);
    int RenameCard(const std::string& category, const std::string& card, const std::string& newName);
    int RemoveCards(const std::string& category, const std::vector<std::string>& cards);

    enum class Transfer { Move, Copy };
    // A card whose name the target has is skipped, or written over with `overwrite` (the card written over goes
    // to the bin). A moved card found in the target exactly as it is here was moved by a run that did not end:
    // it only leaves this category.
    int TransferCards(Transfer transfer, const std::string& category, const std::vector<std::string>& cards,
                      int toLibrary, const std::string& toCategory, bool overwrite);

    int RenameCategory(const std::string& category, const std::string& newName);
    int RemoveCategory(const std::string& category);

    enum class Order { ByName, Reverse, Listed };
    // Listed: the named entries first, in that order, then the others as they were.
    int OrderCards(const std::string& category, Order order, const std::vector<std::string>& listed);
    int OrderCategories(Order order, const std::vector<std::string>& listed);

    // The card's text (a site's description) as stored, with the category left open for a later SaveText that
    // merges what others wrote meanwhile.
    std::optional<std::string> OpenCardText(const std::string& category, const std::string& card);
    int SaveText(const std::string& card, const std::string& text);

private:
    bool OpenCategory(int library, const std::string& category);
    std::optional<std::filesystem::path> FindCategory(int library, const std::string& category);
    std::optional<std::size_t> FindCard(const std::string& card);
    bool NewCardNameIsFree(const std::string& storedName, const char* takenMessage);
    bool NewCategoryNameIsFree(int library, const std::string& storedName, const char* takenMessage);
    // Changes the first card of that name; `change` may refuse with a message.
    int ChangeCard(const std::string& category, const std::string& card,
                   const std::function<std::optional<std::string>(CardRecord&)>& change);
    bool Write(const CardTable& cards, const std::string& categoryName);
    int Refused(const std::string& message);

    CardStore& m_store;
    int m_library;
    std::ostream& m_out;
    std::ostream& m_err;
};

// Why a name the user gives cannot be a new card's or category's name, or nothing: empty or a single blank is
// no name (`missingMessage` says so), and control characters would break every line-based listing.
std::optional<std::string_view> NameRefusal(const std::string& storedName, std::string_view missingMessage);

}  // namespace quillet
