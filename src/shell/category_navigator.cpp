#include "shell/category_navigator.h"

#include <QComboBox>
#include <QShortcut>
#include <QTreeView>

#include "ui/own_change.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

constexpr int kNameRole = Qt::UserRole;
constexpr int kFileRole = Qt::UserRole + 1;

}  // namespace

CategoryNavigator::CategoryNavigator(CardStore& store, Prompter& prompter, QComboBox& categories, QTreeView& tree,
                                     CardTreeModel& model, int& updating)
    : m_store(store),
      m_prompter(prompter),
      m_categories(categories),
      m_tree(tree),
      m_model(model),
      m_updating(updating) {}

void CategoryNavigator::PrepareTree(std::function<void(const QPoint&)> openMenuAt) {
    m_tree.setModel(&m_model);
    m_tree.setContextMenuPolicy(Qt::CustomContextMenu);
    // One row height for all: a long category is laid out without measuring every card.
    m_tree.setUniformRowHeights(true);
    m_tree.setExpandsOnDoubleClick(true);
    // Shift+F10 opens the menu of the current item, as the menu key does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &m_tree, nullptr, nullptr, Qt::WidgetShortcut);
    QObject::connect(menuKey, &QShortcut::activated, &m_tree, [this, openMenuAt = std::move(openMenuAt)] {
        const QModelIndex item = m_tree.currentIndex();
        openMenuAt(item.isValid() ? m_tree.visualRect(item).center() : QPoint(4, 4));
    });
}

int CategoryNavigator::Count() const { return m_categories.count(); }

std::string CategoryNavigator::NameAt(int index) const {
    return m_categories.itemData(index, kNameRole).toByteArray().toStdString();
}

std::filesystem::path CategoryNavigator::FileAt(int index) const {
    return m_categories.itemData(index, kFileRole).toString().toStdString();
}

int CategoryNavigator::OpenIndex() const {
    for (int i = 0; i < m_categories.count(); ++i) {
        if (FileAt(i) == m_store.Open().file) {
            return i;
        }
    }
    return -1;
}

void CategoryNavigator::Insert(int index, const std::string& name, const std::filesystem::path& file) {
    OwnChange updating(m_updating);
    m_categories.insertItem(index, ToScreenText(name), QByteArray::fromStdString(name));
    m_categories.setItemData(index, QString::fromStdString(file.string()), kFileRole);
}

std::filesystem::path CategoryNavigator::ListCategories() {
    OwnChange updating(m_updating);
    m_categories.clear();
    const LibraryState& row = m_store.Remembered(m_store.Library());
    int chosen = -1;
    std::filesystem::path chosenFile;
    for (const CategoryInfo& info : m_store.ListCategories(m_store.Library(), HeaderCheck::Check)) {
        if (info.error.kind == StoreErrorKind::CannotOpen) {
            break;
        }
        if (info.error) {
            NoticeOnce(info.file,
                       info.error.kind == StoreErrorKind::BadHeader ? "文件格式非法！不能读出" : info.error.Message());
            continue;
        }
        Insert(m_categories.count(), info.name, info.file);
        if (chosen < 0 && info.name == row.categoryName) {
            chosen = m_categories.count() - 1;
            chosenFile = info.file;
        }
    }
    // Nothing remembered here (a first start, a library not visited yet, a category gone): the last one found,
    // as a start without saved state always chose, so the tree shows cards.
    if (chosen < 0 && m_categories.count() > 0) {
        chosen = m_categories.count() - 1;
        chosenFile = FileAt(chosen);
    }
    // Adding entries selects the first one by itself; only the chosen category may be selected.
    m_categories.setCurrentIndex(chosen);
    return chosenFile;
}

void CategoryNavigator::UpdateRootImage() {
    m_model.SetRootImage(m_store.Cards().Empty() ? CardTreeModel::Image::EmptyCategory
                                                 : CardTreeModel::Image::Category);
}

void CategoryNavigator::FillTree(const std::string& categoryName) {
    OwnChange updating(m_updating);
    // The names alone: the view asks for the text of the rows it draws.
    m_model.Reset(categoryName, m_store.Cards());
    UpdateRootImage();
    if (!m_store.Cards().Empty()) {
        m_tree.expand(m_model.RootIndex());
        m_store.SetCategoryNodeOpen(true);
    }
}

std::optional<std::size_t> CategoryNavigator::RefillTree(const std::string& selectedName) {
    FillTree(m_store.Open().storedName);
    OwnChange updating(m_updating);
    const std::size_t index = m_store.Cards().FindFirst(selectedName);
    if (!selectedName.empty() && index < m_store.Cards().Size()) {
        m_tree.setCurrentIndex(m_model.CardIndex(static_cast<int>(index)));
        return index;
    }
    m_tree.setCurrentIndex(m_model.RootIndex());
    return std::nullopt;
}

CategoryNavigator::Loaded CategoryNavigator::LoadRemembered() {
    Loaded loaded;
    const int library = m_store.Library();
    if (!IsLibrary(library)) {
        return loaded;
    }
    // The remembered row names the category to reopen; only a file the list confirms is opened, never the
    // remembered path itself.
    const LibraryState remembered = m_store.Remembered(library);
    const std::filesystem::path chosenFile = ListCategories();
    {
        OwnChange updating(m_updating);
        m_model.Clear();
    }
    loaded.categoryChosen = !chosenFile.empty();
    // Another pane opened it already (entry mode and reading mode share the open category): a big category
    // is not read again for nothing.
    const bool open = loaded.categoryChosen && m_store.IsOpenAndUnchanged(chosenFile);
    if (!open) {
        m_store.CloseCategory();
        m_store.RememberCategory(library, remembered.categoryName);
    }
    loaded.categoryOpen = open;
    if (loaded.categoryChosen && !open) {
        const StoreError error = m_store.OpenCategoryFile(chosenFile, HeaderCheck::Check);
        if (error) {
            // Nothing is open now: what could be read is never written back over the rest.
            NoticeOnce(chosenFile, error.Message());
        }
        loaded.categoryOpen = !error;
    }
    if (loaded.categoryOpen) {
        FillTree(m_store.Open().storedName);
        const std::size_t index = m_store.Cards().FindFirst(remembered.cardName);
        OwnChange updating(m_updating);
        if (!remembered.cardName.empty() && index < m_store.Cards().Size()) {
            m_tree.setCurrentIndex(m_model.CardIndex(static_cast<int>(index)));
            loaded.card = index;
        } else {
            m_tree.setCurrentIndex(m_model.RootIndex());
        }
    }
    m_store.SelectCard(loaded.card ? remembered.cardName : std::string());
    return loaded;
}

bool CategoryNavigator::OpenAt(int index) {
    {
        OwnChange updating(m_updating);
        m_categories.setCurrentIndex(index);
    }
    const std::filesystem::path file = FileAt(index);
    if (StoreError error = m_store.OpenCategoryFile(file, HeaderCheck::Check)) {
        NoticeOnce(file, error.Message());
        m_store.RememberCategory(m_store.Library(), NameAt(index));
        OwnChange updating(m_updating);
        m_model.Clear();
        return false;
    }
    FillTree(m_store.Open().storedName);
    {
        OwnChange updating(m_updating);
        m_tree.setCurrentIndex(m_model.RootIndex());
    }
    m_store.SelectCard({});
    return true;
}

void CategoryNavigator::NoticeOnce(const std::filesystem::path& file, const std::string& message) {
    if (m_reportedFiles.insert(file.string()).second) {
        m_prompter.Notice(message);
    }
}

}  // namespace quillet
