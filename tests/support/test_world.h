#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "support/modal_dialog.h"
#include "support/scripted_prompter.h"
#include "support/test_folder.h"
#include "ui/dialog_builder.h"

namespace quillet {

// The real entry-mode window over a data folder made for each test.
class World {
public:
    World() : store(home.Path()) {
        store.EnsureDataFolder();
        settings.noSavedState = false;
    }
    void Seed(const char* file, const std::string& name, const std::vector<CardRecord>& cards) {
        test::WriteBytes(store.CategoryFolder() / file, test::CategoryBytes(name, cards));
    }
    // The window as the program starts it with this library and category remembered.
    void Open(int library, const std::string& category = {}) {
        store.ChooseLibrary(library);
        const std::string card = store.Remembered(library).cardName;  // a card remembered before stays
        store.RememberCategory(library, category);
        store.RememberCard(library, card);
        frame = std::make_unique<CMainFrame>(store, prompter, settings);
        frame->show();
    }
    QTreeView& Tree() { return *Control<QTreeView>(frame->Bar(), res::kDataBarTree); }
    QComboBox& Categories() { return *Control<QComboBox>(frame->Bar(), res::kDataBarCategories); }
    QModelIndex Root() { return Tree().model()->index(0, 0); }
    QModelIndex Card(int row) { return Tree().model()->index(row, 0, Root()); }
    int CardCount() { return Tree().model()->rowCount(Root()); }
    // The name input that the next command opens is answered with this name.
    void AnswerNextName(const QString& name, bool& answered) {
        QTimer::singleShot(0, [&answered, name] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (QLineEdit* edit = dialog ? dialog->findChild<QLineEdit*>() : nullptr) {
                edit->setText(name);
                QMetaObject::invokeMethod(dialog, "accept");
                answered = true;
            }
        });
    }
    void Click(const QModelIndex& item) {
        Tree().scrollTo(item);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualRect(item).center());
    }
    // Carries out a command of the frame and works the modal dialog it opens while it is open.
    template <typename Dialog = QDialog>
    bool Drive(CommandId command, const std::function<void(Dialog&)>& drive, bool optional = false) {
        return test::RunAndDrive<Dialog>([this, command] { frame->Command(command)->trigger(); }, drive, optional);
    }

    test::TestFolder home;
    CardStore store;
    AppSettings settings;
    test::ScriptedPrompter prompter;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace quillet
