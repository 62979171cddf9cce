#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>

#include "entry/prompter.h"
#include "tools/favorites_exchange.h"

class QLineEdit;
class QListWidget;

namespace quillet {

class CMainFrame;
class CardStore;

// Exchanges the web library's sites with a browser: a folder of shortcut files or a bookmarks file. It runs
// once; "退出" accepts, Escape and the close box reject.
class FavoritesDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoritesDialog)

public:
    enum class Mode { Export, Import };

    FavoritesDialog(Mode mode, CardStore& store, Prompter& prompter, QWidget* parent = nullptr);

    void Run();
    bool Ran() const { return m_ran; }
    const FavoritesOutcome& Outcome() const { return m_outcome; }

private:
    void Change(bool bookmarksFile);
    void UseDefault();

    Mode m_mode;
    CardStore& m_store;
    Prompter& m_prompter;
    // The bookmarks file whose replacing the save dialog has confirmed already.
    QString m_confirmedFile;
    QLineEdit* m_folder;
    QListWidget* m_log;
    // What "修改" asks for: a folder, or a bookmarks file. Empty: cancelled.
    std::function<QString(bool bookmarksFile)> m_choose;
    bool m_ran = false;
    FavoritesOutcome m_outcome;
};

// ExportFavorites and ImportFavorites, in the web library only; after an import that wrote a category
// file, or an exit after a run, the data bar reads the library again from disk.
void InstallFavoritesCommands(CMainFrame& frame, CardStore& store, Prompter& prompter);

}  // namespace quillet
