/*
 * Qt tests for the message box prompter, the name input dialog and the site input dialog. Each
 * test builds a dialog, drives it with input-method commits, key clicks and mouse clicks on
 * controls fetched by resource id, then checks the result code, the returned name or site, and the
 * layout. A message box blocks its caller, so its checks are queued on a zero-delay timer that
 * runs inside the box's own event loop and ends by pressing a button, which lets the prompter call
 * return.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "res/resource_ids.h"
#include "shell/message_box_prompter.h"
#include "shell/name_input_dialog.h"
#include "shell/site_input_dialog.h"
#include "store/codec.h"
#include "ui/dialog_builder.h"

namespace quillet {

class InputDialogsTest final : public QObject {
    Q_OBJECT

private:
    // Typing as an input method does: the text is committed at the cursor, Chinese included.
    static void Type(QWidget* edit, const QString& text) {
        // The whole string goes in one commit event, so characters with no key code, such as
        // Chinese, reach the edit as typed text.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }

    // A real mouse click goes through the button's own click path, so whatever the dialog connects
    // to OK or Cancel runs.
    static void Click(QDialog& dialog, int id) { QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton); }

    // Every control lies inside the dialog; edits lie inside the group box drawn around them.
    static void CheckLayout(const QDialog& dialog, int editId, int groupId) {
        // The rectangle starts at the origin because a direct child's geometry is given in the
        // dialog's own coordinates.
        const QRect inside(QPoint(0, 0), dialog.size());
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(inside.contains(child->geometry()), child->metaObject()->className());
        }
        // The edit's rectangle must lie within the group box's rectangle, and OK must sit to the
        // left of Cancel.
        QVERIFY(FindControl(dialog, groupId)->geometry().contains(FindControl(dialog, editId)->geometry()));
        QVERIFY(FindControl(dialog, res::kIdOk)->x() < FindControl(dialog, res::kIdCancel)->x());
    }

private slots:
    // The message boxes: wide enough for their caption, No as the default where Yes destroys, buttons named for
    // what they do where the question says so.
    void messageBoxes_showTheirCaptionWholeAndTheSafeDefault() {
        MessageBoxPrompter prompter;
        struct Seen {
            int width = 0;
            int titleWidth = 0;
            QString defaultButton;
            QStringList buttons;
        } seen;
        // The check is scheduled before the blocking prompter call; it fires once the modal box is
        // up, and it writes into seen by reference, which stays alive because the call does not
        // return until the click.
        const auto look = [&seen](QMessageBox::StandardButton press) {
            QTimer::singleShot(0, [&seen, press] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                seen.width = box->width();
                seen.titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
                seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                seen.buttons.clear();
                for (QAbstractButton* button : box->buttons()) {
                    seen.buttons << button->text();
                }
                // Pressing the chosen button closes the box and hands that button back as the
                // prompter's answer.
                box->button(press)->click();
            });
        };
        look(QMessageBox::Ok);
        prompter.Notice("短", "一个相当长的标题，不能只显示成几个点");
        // The box must be wider than the caption's pixel width, so the long title is not cut
        // short.
        QVERIFY(seen.width > seen.titleWidth);
        look(QMessageBox::No);
        // Pressing No makes Confirm return false; the default check confirms No is also what Enter
        // would pick.
        QVERIFY(!prompter.Confirm("清空吗？", Prompter::Default::No));
        QCOMPARE(seen.defaultButton, QStringLiteral("否(&N)"));
        look(QMessageBox::Yes);
        // The box still has a Yes button, which is pressed here, while the texts shown include
        // both custom labels.
        QCOMPARE(prompter.Choose("加入吗？", "加入(&A)", "放弃(&D)"), SaveAnswer::Yes);
        QVERIFY(seen.buttons.contains(QStringLiteral("加入(&A)")) && seen.buttons.contains(QStringLiteral("放弃(&D)")));
    }

    void nameDialog_takesTitleTextAndCaption() {
        NameInputDialog dialog(QStringLiteral("请进行类别名称的修改："), QStringLiteral("旧名"),
                               QStringLiteral("编程资料"));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("请进行类别名称的修改："));
        QCOMPARE(Control<QLineEdit>(dialog, res::kNameEdit)->text(), QStringLiteral("旧名"));
        QCOMPARE(Control<QGroupBox>(dialog, res::kNameGroup)->title(), QStringLiteral("编程资料"));
        CheckLayout(dialog, res::kNameEdit, res::kNameGroup);
        // Wider than three times its height: a one-line name field, not a square box.
        QVERIFY(dialog.width() > dialog.height() * 3);
    }

    // The stored column holds the bytes Name() must return; the last row shows the blanks around
    // the character kept untrimmed.
    void nameDialog_okKeepsItOpenForNoNameOrOneBlank_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QString() << false << QByteArray();
        QTest::newRow("one blank") << QStringLiteral(" ") << false << QByteArray();
        QTest::newRow("two blanks") << QStringLiteral("  ") << true << QByteArray("  ");
        QTest::newRow("blanks kept as typed") << QStringLiteral(" 名 ") << true << QByteArray(" \xC3\xFB ");
    }
    void nameDialog_okKeepsItOpenForNoNameOrOneBlank() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, stored);
        NameInputDialog dialog(QStringLiteral("t"), QString(), QStringLiteral("c"));
        // open() shows the dialog without blocking, so the test can type and click afterwards.
        dialog.open();
        Type(Control<QLineEdit>(dialog, res::kNameEdit), typed);
        Click(dialog, res::kIdOk);
        // A refused OK leaves the dialog open, and its Name() stays empty.
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(QByteArray::fromStdString(dialog.Name()), stored);
    }

    void nameDialog_cancelAndEscapeGiveNoName() {
        // Each path uses a fresh dialog; although it starts with text, a rejected dialog gives an
        // empty name.
        for (bool escape : {false, true}) {
            NameInputDialog dialog(QStringLiteral("t"), QStringLiteral("typed"), QStringLiteral("c"));
            dialog.open();
            if (escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                Click(dialog, res::kIdCancel);
            }
            QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
            QVERIFY(dialog.Name().empty());
        }
    }

    void nameDialog_enterPressesOk() {
        NameInputDialog dialog(QStringLiteral("t"), QString(), QStringLiteral("c"));
        dialog.open();
        Type(Control<QLineEdit>(dialog, res::kNameEdit), QStringLiteral("卡片"));
        // Return in the line edit acts as OK and accepts the dialog.
        QTest::keyClick(Control<QLineEdit>(dialog, res::kNameEdit), Qt::Key_Return);
        QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
        QCOMPARE(QByteArray::fromStdString(dialog.Name()), QByteArray("\xBF\xA8\xC6\xAC"));
    }

    void siteDialog_showsTheCardFieldsAndTakesThemBackAsTyped() {
        SiteInputDialog dialog({ToStoredText("青榆"), ToStoredText("第一行\r\n第二行"), "http://a"});
        dialog.open();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("请输入站点信息："));
        QCOMPARE(Control<QLineEdit>(dialog, res::kSiteNameEdit)->text(), QStringLiteral("青榆"));
        QCOMPARE(Control<QLineEdit>(dialog, res::kSiteAddressEdit)->text(), QStringLiteral("http://a"));
        CheckLayout(dialog, res::kSiteNameEdit, res::kNameGroup);

        Control<QLineEdit>(dialog, res::kSiteNameEdit)->clear();
        auto* description = Control<QPlainTextEdit>(dialog, res::kSiteDescriptionEdit);
        // The cursor goes to the end, so Return adds a line after the seeded text instead of
        // splitting it.
        description->moveCursor(QTextCursor::End);
        QTest::keyClick(description, Qt::Key_Return);
        QVERIFY2(dialog.isVisible(), "Enter in the description makes a new line");
        QTest::keyClicks(description, QStringLiteral("x"));
        Click(dialog, res::kIdOk);
        QCOMPARE(dialog.result(), static_cast<int>(QDialog::Accepted));
        // The name may be left empty here, and the seeded \r\n line breaks come back as \n after
        // ToUtf8.
        QCOMPARE(dialog.Site().name, std::string());
        QCOMPARE(dialog.Site().address, std::string("http://a"));
        QCOMPARE(ToUtf8(dialog.Site().content), std::string("第一行\n第二行\nx"));
    }

    void siteDialog_cancelGivesNoSite() {
        SiteInputDialog dialog({"n", "d", "a"});
        dialog.open();
        QTest::keyClicks(Control<QLineEdit>(dialog, res::kSiteNameEdit), QStringLiteral("changed"));
        Click(dialog, res::kIdCancel);
        QCOMPARE(dialog.result(), static_cast<int>(QDialog::Rejected));
        // Cancel returns the record it was given, untouched by the text typed into the name field.
        QVERIFY(dialog.Site() == (CardRecord{"n", "d", "a"}));
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::InputDialogsTest)
#include "input_dialogs_test.moc"
