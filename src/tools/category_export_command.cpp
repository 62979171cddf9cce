/*
 * Adds the "export category" command. InstallCategoryExportCommand creates a command parented to
 * the main frame and registers its Run for CommandId::ExportCategory. Run acts only when a library
 * is current and a category is open. Inside RunTool it asks for a file through m_chooseFile, which
 * by default shows a save dialog whose filters map to kFilters. It refuses a file inside the data
 * folder, builds the document with ExportDocument, then writes it atomically. Each failure is
 * reported through the prompter, and the tool callback returns false whether or not the export
 * worked.
 */
#include "tools/category_export_command.h"

#include <QFileDialog>

#include "entry/tool_run.h"
#include "shell/main_frame.h"
#include "store/atomic_file.h"
#include "store/card_store.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

struct Filter {
    const char* text;
    ExportFormat format;
};
// The position of each entry matters: a filter's text is looked up in the dialog's list by index,
// and the same index picks the format here.
constexpr Filter kFilters[] = {
    {"Markdown 文件 (*.md)", ExportFormat::Markdown},
    {"网页 (*.html)", ExportFormat::Html},
    {"文本文件，UTF-8 编码 (*.txt)", ExportFormat::Text},
};

}  // namespace

CategoryExportCommand::CategoryExportCommand(CMainFrame& frame, CardStore& store, Prompter& prompter)
    : QObject(&frame), m_frame(frame), m_store(store), m_prompter(prompter) {
    // The default chooser; SetFileChooser can replace it before Run.
    m_chooseFile = [this](const QString& suggestedName) {
        QStringList filters;
        for (const Filter& filter : kFilters) {
            filters << QString::fromUtf8(filter.text);
        }
        QFileDialog dialog(&m_frame, QStringLiteral("导出类别"), suggestedName, filters.join(QStringLiteral(";;")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Set so that a name typed without an extension gets one; Markdown matches the first
        // filter, which the dialog starts with.
        dialog.setDefaultSuffix(QStringLiteral("md"));
        // The suffix follows the chosen kind of file.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
            // indexOf gives -1 for a text not in the list; clamping it to 0 falls back to the
            // first entry, Markdown.
            const ExportFormat format = kFilters[std::max<qsizetype>(0, filters.indexOf(filter))].format;
            // setDefaultSuffix takes the suffix without its dot, so the first character of the
            // extension is dropped.
            dialog.setDefaultSuffix(QString::fromUtf8(ExportExtension(format).substr(1)));
        });
        // A cancelled dialog yields an empty Choice, which Run takes as "do nothing".
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return Choice{};
        }
        // The same clamp as above: an unmatched filter text means Markdown.
        const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
        return Choice{dialog.selectedFiles().first(), kFilters[chosen].format};
    };
}

void CategoryExportCommand::Run() {
    const int library = m_store.Library();
    // Without an open category there is nothing to export, so nothing is asked or reported.
    if (!IsLibrary(library) || !m_store.Open().IsOpen()) {
        return;
    }
    RunTool(m_frame.Operations(), m_store, [&] {
        // The save question may have written the category: what is exported is read after it.
        const std::string name = ToUtf8(m_store.Open().storedName);
        // The offered name is always a Markdown name, whatever filter the user ends up choosing.
        const Choice choice = m_chooseFile(QString::fromStdString(ExportFileName(name, ExportFormat::Markdown)));
        if (choice.file.isEmpty()) {
            return false;
        }
        const std::filesystem::path file = choice.file.toStdString();
        // The export must not land among the store's own files.
        if (StoreError error = RefuseInsideDataFolder(file, m_store.CategoryFolder())) {
            m_prompter.Notice(error.Message());
            return false;
        }
        // The extension typed decides over the filter left chosen: a page named .html holds HTML.
        const ExportFormat format = ExportFormatOfFile(file).value_or(choice.format);
        // An empty heading puts the category's cards directly under the title, which is the
        // category's name.
        const ExportSection section{{}, m_store.Cards()};
        const std::string document = ExportDocument(format, library, name, std::span(&section, 1));
        // Checked only after ExportDocument, because contents still in the category file are read
        // while the document is built; a partly read category is not written out.
        if (const StoreError& unread = m_store.Cards().ContentError()) {
            m_prompter.Notice(unread.Message() + "\n类别没有导出。");
            return false;
        }
        // Written atomically, so an existing file is left whole if the write fails.
        if (StoreError error = WriteFileAtomically(file, document)) {
            m_prompter.Notice(error.Message() + "\n类别没有导出。");
        }
        return false;  // nothing in the data folder changed
    });
}

// The frame, as QObject parent, owns the command; the registered lambda keeps only the pointer.
CategoryExportCommand* InstallCategoryExportCommand(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    auto* command = new CategoryExportCommand(frame, store, prompter);
    frame.Provide(CommandId::ExportCategory, [command] { command->Run(); });
    return command;
}

}  // namespace quillet
