/*
 * Exercises the export-category menu command on one category with two cards: one whose content has
 * angle brackets and a CRLF line break, and one holding braces and indented code. Each test swaps
 * in a file chooser that returns a fixed path and format, triggers the command, then reads the
 * written file or counts the prompter's notices.
 */
#include "tools/category_export_command.h"

#include <QTextDocument>
#include <QtTest>

#include "store/codec.h"
#include "support/test_world.h"

namespace quillet {

class CategoryExportCommandTest final : public QObject {
    Q_OBJECT

private:
    struct ExportWorld : World {
        ExportWorld() {
            Seed("Qulan.001", ToStoredText("算法"),
                 {{ToStoredText("排序"), ToStoredText("快速排序 <O(n log n)>\r\n第二行"), ""},
                  {"code", "for (;;) {\r\n    x++;\r\n}", ""}});
            Open(0, ToStoredText("算法"));
            command = InstallCategoryExportCommand(*frame, store, prompter);
        }
        CategoryExportCommand* command = nullptr;
    };

private slots:
    // What the menu command writes: the saved text of a changed card too, and HTML a rich-text viewer shows whole.
    void export_asksAboutAChangedCard_andWritesWhatTheUserSees() {
        ExportWorld world;
        world.frame->Bar().SelectCardItem(1);
        world.frame->View().SetText("edited {}");
        world.frame->View().SetModified(true);
        // Answering Yes saves the edit first, so the export holds edited {} for card code in place
        // of its stored text.
        world.prompter.saveAnswer = SaveAnswer::Yes;
        const std::filesystem::path file = world.home / "算法.html";
        QString offered;
        world.command->SetFileChooser([&](const QString& suggested) {
            offered = suggested;
            return CategoryExportCommand::Choice{QString::fromStdString(file.string()), ExportFormat::Html};
        });
        world.frame->Command(CommandId::ExportCategory)->trigger();

        // The suggested name is the category name with .md, even though the chooser answers with
        // Html.
        QCOMPARE(offered, QStringLiteral("算法.md"));
        QVERIFY(world.prompter.notices.empty());
        QTextDocument document;
        // QTextDocument parses the HTML, so the checks below see what a rich-text viewer shows:
        // escaped angle brackets as text and CRLF as one line break, with the 目录 heading alongside
        // the cards.
        document.setHtml(QString::fromStdString(test::ReadBytes(file)));
        const QString shown = document.toPlainText();
        for (const QString& text : {QStringLiteral("快速排序 <O(n log n)>\n第二行"), QStringLiteral("edited {}"),
                                    QStringLiteral("排序"), QStringLiteral("目录")}) {
            QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" missing in:\n") + shown));
        }
    }

    // The extension typed decides, whatever filter was left chosen; a name without one takes the filter's kind.
    void export_theTypedExtensionDecidesTheFormat() {
        ExportWorld world;
        // In the first four cases the filter disagrees with the extension and the extension wins;
        // .HTM shows case does not matter, and e has no extension, so its filter's Html applies.
        const struct {
            const char* name;
            ExportFormat filter;
            const char* starts;
        } cases[] = {
            {"a.html", ExportFormat::Markdown, "<!DOCTYPE html>"},
            {"b.HTM", ExportFormat::Text, "<!DOCTYPE html>"},
            {"c.md", ExportFormat::Html, "# "},
            {"d.txt", ExportFormat::Markdown, "算法\n"},
            {"e", ExportFormat::Html, "<!DOCTYPE html>"},
        };
        for (const auto& c : cases) {
            const std::filesystem::path file = world.home / c.name;
            // The chooser is called inside trigger() in this same iteration, while c and file
            // still refer to the current case.
            world.command->SetFileChooser([&](const QString&) {
                return CategoryExportCommand::Choice{QString::fromStdString(file.string()), c.filter};
            });
            world.frame->Command(CommandId::ExportCategory)->trigger();
            QVERIFY2(test::ReadBytes(file).starts_with(c.starts), c.name);
        }
    }

    void export_refusesTheDataFolder_andACancelWritesNothing() {
        ExportWorld world;
        const std::filesystem::path inside = world.store.CategoryFolder() / "x.md";
        world.command->SetFileChooser([&](const QString&) {
            return CategoryExportCommand::Choice{QString::fromStdString(inside.string()), ExportFormat::Markdown};
        });
        world.frame->Command(CommandId::ExportCategory)->trigger();
        // A target inside the category folder is refused: nothing is written and one notice is
        // shown.
        QVERIFY(!std::filesystem::exists(inside));
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});

        // A default Choice acts as a cancel: nothing is written and no further notice is shown.
        world.command->SetFileChooser([](const QString&) { return CategoryExportCommand::Choice{}; });
        world.frame->Command(CommandId::ExportCategory)->trigger();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::CategoryExportCommandTest)
#include "category_export_command_test.moc"
