/*
 * Carries out the command line's changes to cards and categories. Each public method opens the
 * category it needs through the store, checks names and positions, builds a changed copy of the
 * card table and writes it back once. It returns 0 on success, or 1 after writing the reason to
 * the error stream. Cards or categories that leave are passed to RecycleBin inside
 * WriteInDataFolder, and the bin's id is printed to the output stream. Names from the user are
 * UTF-8 and are converted with ToStoredText before any comparison. Whatever was opened last stays
 * open in the store, and SaveText relies on that.
 */
#include "cli/card_changes.h"

#include <algorithm>
#include <numeric>
#include <ostream>
#include <set>

#include "cli/terminal_text.h"
#include "store/card_store.h"
#include "store/codec.h"
#include "store/recycle_bin.h"

namespace quillet {

// An empty name and a single space both count as missing. Otherwise a name is refused only for a
// byte below 0x20 or 0x7F. Example: "a\tb" gets the control-character message, and " " gets
// missingMessage.
std::optional<std::string_view> NameRefusal(const std::string& storedName, std::string_view missingMessage) {
    if (storedName.empty() || storedName == " ") {
        return missingMessage;
    }
    // Bytes below 0x80 are always characters of their own in code page 936 and GB18030.
    const bool control = std::ranges::any_of(storedName, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return control ? std::optional<std::string_view>("名称中不能有换行、制表符这样的控制字符！") : std::nullopt;
}

namespace {

// The positions of `names` in `entries` (the first of each name), in the order given, each once; the first
// name that is not there is returned in `missing`.
template <typename NameAt>
std::vector<std::size_t> PositionsOf(const std::vector<std::string>& names, std::size_t count, NameAt nameAt,
                                     std::string& missing) {
    std::vector<std::size_t> positions;
    std::set<std::size_t> taken;
    for (const std::string& utf8 : names) {
        const std::string name = ToStoredText(utf8);
        std::size_t found = count;
        // Because the loop condition includes found == count, the scan stops at the first match.
        for (std::size_t i = 0; i < count && found == count; ++i) {
            found = nameAt(i) == name ? i : found;
        }
        if (found == count) {
            missing = utf8;
            // One missing name empties the whole result. An empty `names` also gives an empty
            // result, but with `missing` left empty, and only `missing` tells the two cases apart.
            return {};
        }
        // A name given twice resolves to the same position and is kept only once.
        if (taken.insert(found).second) {
            positions.push_back(found);
        }
    }
    return positions;
}

// The new order of `count` entries; names compare as stored, which puts Chinese names in pinyin order.
template <typename NameAt>
std::vector<std::size_t> NewOrder(CardChanges::Order order, const std::vector<std::size_t>& listed, std::size_t count,
                                  NameAt nameAt) {
    // positions starts as 0 to count-1. Listed puts the listed positions first, in the order
    // given, and the rest after them in their current order. Example: count 4 with listed {2,0}
    // gives {2,0,1,3}, and Reverse gives {3,2,1,0}.
    std::vector<std::size_t> positions(count);
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    switch (order) {
        case CardChanges::Order::ByName:
            // stable_sort keeps cards or categories with equal names in their current relative
            // order.
            std::ranges::stable_sort(positions, [&](std::size_t a, std::size_t b) { return nameAt(a) < nameAt(b); });
            break;
        case CardChanges::Order::Reverse:
            std::ranges::reverse(positions);
            break;
        case CardChanges::Order::Listed: {
            std::vector<std::size_t> result = listed;
            const std::set<std::size_t> first(listed.begin(), listed.end());
            std::ranges::copy_if(positions, std::back_inserter(result),
                                 [&](std::size_t position) { return !first.contains(position); });
            positions = std::move(result);
            break;
        }
    }
    return positions;
}

}  // namespace

CardChanges::CardChanges(CardStore& store, int library, std::ostream& out, std::ostream& err)
    : m_store(store), m_library(library), m_out(out), m_err(err) {}

// Writes the message and returns the failure code, so that callers can simply `return
// Refused(...)`.
int CardChanges::Refused(const std::string& message) {
    m_err << message << '\n';
    return 1;
}

std::optional<std::filesystem::path> CardChanges::FindCategory(int library, const std::string& category) {
    const std::string name = ToStoredText(category);
    for (const CategoryInfo& info : m_store.ListCategories(library, HeaderCheck::Check)) {
        // Categories whose header fails the check are skipped, so a damaged category cannot be
        // found by name. When names repeat, the first one listed wins.
        if (!info.error && info.name == name) {
            return info.file;
        }
    }
    m_err << "没有这个类别：" << EscapedName(category) << '\n';
    return std::nullopt;
}

// Read whole: a category written back from part of it would lose the rest.
bool CardChanges::OpenCategory(int library, const std::string& category) {
    const std::optional<std::filesystem::path> file = FindCategory(library, category);
    if (!file) {
        return false;
    }
    // The library is chosen only after the file is found, so a missing category leaves the store's
    // chosen library as it was.
    m_store.ChooseLibrary(library);
    if (StoreError error = m_store.OpenCategoryFile(*file, HeaderCheck::Check)) {
        m_err << error.Message() << "\n没有改动。\n";
        return false;
    }
    return true;
}

std::optional<std::size_t> CardChanges::FindCard(const std::string& card) {
    // FindFirst returns Size() when there is no match. When a name repeats, the first card with it
    // is the one used.
    const std::size_t index = m_store.Cards().FindFirst(ToStoredText(card));
    if (index == m_store.Cards().Size()) {
        m_err << "没有这张卡片：" << EscapedName(card) << '\n';
        return std::nullopt;
    }
    return index;
}

bool CardChanges::Write(const CardTable& cards, const std::string& categoryName) {
    // The content error is checked before writing, so a table whose contents failed to load is
    // never written back.
    if (const StoreError& unread = cards.ContentError()) {
        m_err << unread.Message() << "\n没有改动。\n";
        return false;
    }
    if (StoreError error = m_store.WriteOpenCategory(categoryName, cards, VersionSource::CommandLine)) {
        m_err << error.Message() << "\n没有改动。\n";
        return false;
    }
    return true;
}

bool CardChanges::NewCardNameIsFree(const std::string& storedName, const char* takenMessage) {
    if (const std::optional<std::string_view> refusal = NameRefusal(storedName, "请输入卡片名！")) {
        m_err << *refusal << '\n';
        return false;
    }
    // The check runs against the table the store has open, not the copy being edited. Example:
    // renaming card "a" to "a" finds "a" at its own position, so the new name counts as taken.
    if (m_store.Cards().FindFirst(storedName) < m_store.Cards().Size()) {
        m_err << takenMessage << '\n';
        return false;
    }
    return true;
}

bool CardChanges::NewCategoryNameIsFree(int library, const std::string& storedName, const char* takenMessage) {
    if (const std::optional<std::string_view> refusal = NameRefusal(storedName, "请输入类别名称！")) {
        m_err << *refusal << '\n';
        return false;
    }
    StoreError readError;
    // readError is only filled for Unreadable. The return after the switch is reached only by a
    // value outside the three cases.
    switch (m_store.CheckCategoryName(library, storedName, &readError)) {
        case CategoryNameCheck::Taken:
            m_err << takenMessage << '\n';
            return false;
        case CategoryNameCheck::Unreadable:
            m_err << readError.Message() << "\n无法确认类别名称没有重复，没有改动。\n";
            return false;
        case CategoryNameCheck::Free:
            return true;
    }
    return true;
}

int CardChanges::ChangeCard(const std::string& category, const std::string& card,
                            const std::function<std::optional<std::string>(CardRecord&)>& change) {
    if (!OpenCategory(m_library, category)) {
        return 1;
    }
    const std::optional<std::size_t> index = FindCard(card);
    if (!index) {
        return 1;
    }
    // The change is made to a copy of the record inside a copy of the table. A refusal returns
    // before anything is written, and the category keeps its stored name.
    CardTable cards = m_store.Cards();
    CardRecord record = cards.At(*index);
    if (std::optional<std::string> refusal = change(record)) {
        return Refused(*refusal);
    }
    cards.Replace(*index, std::move(record));
    return Write(cards, m_store.Open().storedName) ? 0 : 1;
}

int CardChanges::SetText(const std::string& category, const std::string& card, const std::string& text) {
    return ChangeCard(category, card, [&](CardRecord& record) -> std::optional<std::string> {
        record.content = ToStoredText(text);
        return std::nullopt;
    });
}

int CardChanges::SetAddress(const std::string& category, const std::string& card, const std::string& address) {
    // This check runs before any category is opened, so a library other than the web one is
    // refused without reading anything.
    if (m_library != kWebLibrary) {
        return Refused("只有“网络资源”的站点才有网址。");
    }
    return ChangeCard(category, card, [&](CardRecord& record) -> std::optional<std::string> {
        record.address = ToStoredText(address);
        return std::nullopt;
    });
}

int CardChanges::RenameCard(const std::string& category, const std::string& card, const std::string& newName) {
    const std::string stored = ToStoredText(newName);
    return ChangeCard(category, card, [&](CardRecord& record) -> std::optional<std::string> {
        // NewCardNameIsFree prints its own reason first, and the text returned here adds a second
        // line under it.
        if (!NewCardNameIsFree(stored, "这个知识卡片已经存在，卡片名称修改失败！")) {
            return std::string("卡片没有改名。");
        }
        record.name = stored;
        return std::nullopt;
    });
}

int CardChanges::RemoveCards(const std::string& category, const std::vector<std::string>& names) {
    if (!OpenCategory(m_library, category)) {
        return 1;
    }
    const CardTable& open = m_store.Cards();
    std::string missing;
    std::vector<std::size_t> positions = PositionsOf(
        names, open.Size(), [&](std::size_t i) { return open.NameAt(i); }, missing);
    // With an empty `names`, positions and missing are both empty, so the refusal names no card.
    if (positions.empty()) {
        return Refused("没有这张卡片：" + EscapedName(missing) + "\n没有删除任何卡片。");
    }
    // Sorting ascending keeps `removed` in the file's order and lets the loop below delete from
    // the highest index down. That way the lower indices stay valid. Example: positions {1,3} on
    // [a,b,c,d] removes 3 and then 1, leaving [a,c].
    std::ranges::sort(positions);
    const CardTable removed = open.Reordered(positions);
    CardTable kept = open;
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        kept.RemoveAt(*position);
    }
    // This is checked before any write, so a failure here leaves both the category and the bin
    // untouched.
    if (const StoreError& unread = removed.ContentError()) {
        return Refused(unread.Message() + "\n没有删除任何卡片。");
    }
    std::string id;
    const std::string categoryName = m_store.Open().storedName;
    // A position is only passed to the bin when exactly one card is removed. With several cards,
    // no place is given.
    const std::optional<std::size_t> place =
        positions.size() == 1 ? std::optional<std::size_t>(positions.front()) : std::nullopt;
    // The category write is passed as a callback to TrashCardsWhile, so trashing the cards and
    // writing the shortened category happen within one call. The bin's id is printed only when the
    // whole call succeeds.
    if (StoreError error = m_store.WriteInDataFolder([&] {
            return RecycleBin(m_store.CategoryFolder())
                .TrashCardsWhile(
                    m_library, categoryName, removed,
                    [&] { return m_store.WriteOpenCategory(categoryName, kept, VersionSource::CommandLine); }, &id,
                    place);
        })) {
        return Refused(error.Message() + "\n没有删除任何卡片。");
    }
    m_out << id << '\n';
    return 0;
}

int CardChanges::TransferCards(Transfer transfer, const std::string& category, const std::vector<std::string>& names,
                               int toLibrary, const std::string& toCategory, bool overwrite) {
    const bool move = transfer == Transfer::Move;
    // Both names are compared in stored form, so two spellings that convert to the same stored
    // text count as one category.
    if (toLibrary == m_library && ToStoredText(toCategory) == ToStoredText(category)) {
        return Refused("目标类别就是卡片所在的类别，没有改动。");
    }
    // Both categories are read before either is written, so that a refusal leaves both as they were.
    if (!FindCategory(toLibrary, toCategory) || !OpenCategory(m_library, category)) {
        return 1;
    }
    // The source path is kept because opening the target below replaces what the store has open. A
    // move later reopens the source from this path.
    const std::filesystem::path sourceFile = m_store.Open().file;
    std::string missing;
    const CardTable& source = m_store.Cards();
    const std::vector<std::size_t> positions = PositionsOf(
        names, source.Size(), [&](std::size_t i) { return source.NameAt(i); }, missing);
    if (positions.empty()) {
        return Refused("没有这张卡片：" + EscapedName(missing) + "\n没有改动。");
    }
    // The chosen records are copied out now because `source` refers to the store's table, which
    // changes once the target is opened.
    std::vector<CardRecord> chosen;
    for (const std::size_t position : positions) {
        chosen.push_back(source.At(position));
    }
    if (const StoreError& unread = source.ContentError()) {
        return Refused(unread.Message() + "\n没有改动。");
    }

    if (!OpenCategory(toLibrary, toCategory)) {
        return 1;
    }
    CardTable target = m_store.Cards();
    CardTable replaced;
    std::set<std::string> leaving;  // names that leave the source
    bool targetChanged = false;
    // A name the target lacks is appended. An equal card already in the target only leaves the
    // source. A different card is replaced, and its old version sent to the bin, only with
    // overwrite. Otherwise the card stays put with a message, and the run still returns 0.
    for (const CardRecord& card : chosen) {
        const std::size_t there = target.FindFirst(card.name);
        if (there == target.Size()) {
            target.Append(card);
            leaving.insert(card.name);
            targetChanged = true;
            continue;
        }
        const CardRecord existing = target.At(there);
        if (existing == card) {
            leaving.insert(card.name);
        } else if (overwrite) {
            replaced.Append(existing);
            target.Replace(there, card);
            leaving.insert(card.name);
            targetChanged = true;
        } else {
            m_err << "目标类别中已经有“" << EscapedName(ToUtf8(card.name)) << "”，这张卡片没有"
                  << (move ? "移动" : "复制") << "（--overwrite 可以覆盖它）。\n";
        }
    }
    if (const StoreError& unread = target.ContentError()) {
        return Refused(unread.Message() + "\n没有改动。");
    }
    const std::string targetName = m_store.Open().storedName;
    // The target is written first: a run that stops between the two writes leaves a card in both categories,
    // never in neither, and the same command run again finishes it.
    if (StoreError error = !targetChanged ? StoreError{} : m_store.WriteInDataFolder([&] {
            // `replaced` holds the target cards that were overwritten, and it is empty when cards
            // were only appended.
            return RecycleBin(m_store.CategoryFolder()).TrashCardsWhile(toLibrary, targetName, replaced, [&] {
                return m_store.WriteOpenCategory(targetName, target, VersionSource::CommandLine);
            });
        })) {
        return Refused(error.Message() + "\n没有改动。");
    }
    // A copy ends here. So does a move where nothing leaves the source, for example when every
    // chosen card was skipped.
    if (!move || leaving.empty()) {
        return 0;
    }
    m_store.ChooseLibrary(m_library);
    // The source is read again from disk, because the store's table now holds the target.
    if (StoreError error = m_store.OpenCategoryFile(sourceFile, HeaderCheck::Check)) {
        return Refused(error.Message() +
                       "\n卡片已经复制到目标类别，但没有从原类别中去掉；再运行一次同样的命令即可完成。");
    }
    const CardTable& now = m_store.Cards();
    std::vector<std::size_t> staying;
    std::set<std::string> removedOnce;
    for (std::size_t i = 0; i < now.Size(); ++i) {
        const std::string name(now.NameAt(i));
        // Only the first card of each leaving name is removed, in line with FindFirst. Example: a
        // source of [a,b,a] with a leaving keeps [b,a].
        if (!leaving.contains(name) || !removedOnce.insert(name).second) {
            staying.push_back(i);
        }
    }
    if (!Write(now.Reordered(staying), m_store.Open().storedName)) {
        m_err << "卡片已经复制到目标类别，但没有从原类别中去掉；再运行一次同样的命令即可完成。\n";
        return 1;
    }
    return 0;
}

int CardChanges::RenameCategory(const std::string& category, const std::string& newName) {
    const std::string stored = ToStoredText(newName);
    // The new name is checked across the whole library before the category is opened. The rename
    // itself is the write under the new stored name.
    if (!NewCategoryNameIsFree(m_library, stored, "这个类型已经存在，类型名称修改失败！") ||
        !OpenCategory(m_library, category)) {
        return 1;
    }
    return Write(m_store.Cards(), stored) ? 0 : 1;
}

int CardChanges::RemoveCategory(const std::string& category) {
    const std::optional<std::filesystem::path> file = FindCategory(m_library, category);
    if (!file) {
        return 1;
    }
    std::string id;
    // The category file goes to the bin whole. The store forgets the category only after the bin
    // call succeeds.
    if (StoreError error = m_store.WriteInDataFolder(
            [&] { return RecycleBin(m_store.CategoryFolder()).TrashCategory(*file, m_library, &id); })) {
        return Refused(error.Message() + "\n类别没有删除。");
    }
    m_store.ForgetDeletedCategory(*file);
    m_out << id << '\n';
    return 0;
}

int CardChanges::OrderCards(const std::string& category, Order order, const std::vector<std::string>& listed) {
    if (!OpenCategory(m_library, category)) {
        return 1;
    }
    const CardTable& cards = m_store.Cards();
    std::string missing;
    const std::vector<std::size_t> first = PositionsOf(
        listed, cards.Size(), [&](std::size_t i) { return cards.NameAt(i); }, missing);
    // Unlike RemoveCards, success here is judged by `missing`, so an empty `listed` is allowed and
    // just gives an empty `first`.
    if (!missing.empty()) {
        return Refused("没有这张卡片：" + EscapedName(missing) + "\n没有改动。");
    }
    const std::vector<std::size_t> positions =
        NewOrder(order, first, cards.Size(), [&](std::size_t i) { return cards.NameAt(i); });
    // The whole records move; contents still in the file are copied from there.
    return Write(cards.Reordered(positions), m_store.Open().storedName) ? 0 : 1;
}

int CardChanges::OrderCategories(Order order, const std::vector<std::string>& listed) {
    std::vector<CategoryInfo> categories = m_store.ListCategories(m_library, HeaderCheck::Check);
    for (const CategoryInfo& info : categories) {
        // One category with an error refuses the whole ordering, so RenumberCategories only ever
        // receives every category's file.
        if (info.error) {
            return Refused(info.error.Message() + "\n类别没有排序。");
        }
    }
    std::string missing;
    // This returns a reference into `categories`, which does not change while nameAt is in use.
    const auto nameAt = [&](std::size_t i) -> const std::string& { return categories[i].name; };
    const std::vector<std::size_t> first = PositionsOf(listed, categories.size(), nameAt, missing);
    if (!missing.empty()) {
        return Refused("没有这个类别：" + EscapedName(missing) + "\n没有改动。");
    }
    std::vector<std::filesystem::path> files;
    for (const std::size_t index : NewOrder(order, first, categories.size(), nameAt)) {
        files.push_back(categories[index].file);
    }
    if (StoreError error = m_store.RenumberCategories(m_library, files)) {
        return Refused(error.Message());
    }
    return 0;
}

// Leaves the category open in the store for a following SaveText. A nullopt result means the
// reason has already been printed.
std::optional<std::string> CardChanges::OpenCardText(const std::string& category, const std::string& card) {
    if (!OpenCategory(m_library, category)) {
        return std::nullopt;
    }
    const std::optional<std::size_t> index = FindCard(card);
    if (!index) {
        return std::nullopt;
    }
    const CardRecord record = m_store.Cards().At(*index);
    if (const StoreError& unread = m_store.Cards().ContentError()) {
        m_err << unread.Message() << '\n';
        return std::nullopt;
    }
    // The content comes back in stored form, not converted to UTF-8.
    return record.content;
}

// Opens nothing. It writes to the category the store already has open, and finds the card in it
// again by name.
int CardChanges::SaveText(const std::string& card, const std::string& text) {
    CardTable cards = m_store.Cards();
    const std::size_t index = cards.FindFirst(ToStoredText(card));
    if (index == cards.Size()) {
        return Refused("没有这张卡片：" + EscapedName(card));
    }
    CardRecord record = cards.At(index);
    record.content = ToStoredText(text);
    cards.Replace(index, std::move(record));
    return Write(cards, m_store.Open().storedName) ? 0 : 1;
}

}  // namespace quillet
