#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "entry/prompter.h"
#include "tools/category_export.h"

namespace quillet {

class CMainFrame;
class CardStore;

// "导出类别…": the open category into a Markdown, HTML or plain text file the user chooses. A changed card is
// asked about first, so that what is exported is what the user sees.
class CategoryExportCommand final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryExportCommand)

public:
    CategoryExportCommand(CMainFrame& frame, CardStore& store, Prompter& prompter);

    void Run();

    struct Choice {
        QString file;  // empty: cancelled
        ExportFormat format = ExportFormat::Markdown;
    };
    // Where the export goes, offered a file name; tests answer it themselves.
    void SetFileChooser(std::function<Choice(const QString& suggestedName)> chooser) {
        m_chooseFile = std::move(chooser);
    }

private:
    CMainFrame& m_frame;
    CardStore& m_store;
    Prompter& m_prompter;
    std::function<Choice(const QString&)> m_chooseFile;
};

CategoryExportCommand* InstallCategoryExportCommand(CMainFrame& frame, CardStore& store, Prompter& prompter);

}  // namespace quillet
