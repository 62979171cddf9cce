/*
 * These tests drive a TipDialog built on a tips file and an INI profile in a per-test folder, and
 * read back what it shows through TipText and through controls found by resource id. A dialog
 * reads the profile and may write to it, so successive dialogs made by ShowOnce carry on from
 * where the last one stopped. init deletes both files before every test, so no saved position or
 * start-up choice leaks between tests. The tests cover a missing file, a file with no tips, a dark
 * palette, wrap-around, a restart after the file's time changes, the Next button and when the
 * start-up choice is saved.
 */
#include "ui/tip_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "res/resource_ids.h"
#include "support/test_folder.h"
#include "ui/dialog_builder.h"

namespace quillet {

class TipDialogTest final : public QObject {
    Q_OBJECT

private:
    // One folder serves all test slots of this object; only its two files are reset between them.
    test::TestFolder m_folder;

    std::filesystem::path TipsFile() const { return m_folder / "Quillet.tip"; }
    QString Profile() const { return QString::fromStdString((m_folder / "profile.ini").string()); }

    // One dialog's life: the tip it showed.
    QString ShowOnce() {
        // The QSettings object is destroyed together with the dialog, so whatever the dialog
        // stored is synced to the INI file before the next ShowOnce reads it.
        QSettings profile(Profile(), QSettings::IniFormat);
        TipDialog dialog(TipsFile(), profile);
        return dialog.TipText();
    }

private slots:
    // Qt Test calls init before each test slot.
    void init() {
        std::filesystem::remove(TipsFile());
        std::filesystem::remove(m_folder / "profile.ini");
    }

    void missingFile_saysSoAndDisablesNext() {
        QSettings profile(Profile(), QSettings::IniFormat);
        {
            TipDialog dialog(TipsFile(), profile);
            QCOMPARE(dialog.TipText(), QStringLiteral("找不到每日提示文件 Quillet.tip，请重新安装青榆资料夹。"));
            QVERIFY(!Control<QPushButton>(dialog, res::kTipNext)->isEnabled());
        }
        // When the file is missing, no file position is saved to the profile.
        QVERIFY(!profile.contains(QStringLiteral("Tip/FilePos")));
    }

    // On a dark scheme (Fusion with dark colours, as qt6ct or a desktop's dark mode gives) the tip stays readable:
    // its panel takes the text field's colours, and what is drawn on it takes the matching text colour.
    void darkPalette_keepsTheTipReadable() {
        test::WriteBytes(TipsFile(), "A tip\n");
        // The application palette is saved here so it can be restored and later tests run with the
        // normal colours.
        const QPalette before = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        QSettings profile(Profile(), QSettings::IniFormat);
        TipDialog dialog(TipsFile(), profile);
        dialog.show();
        // The dialog is rendered while the dark palette is active, and the palette is restored
        // straight after the grab.
        const QImage shot = dialog.grab().toImage();
        QApplication::setPalette(before);
        const auto* tip = Control<QLabel>(dialog, res::kTipText);
        const QColor background = tip->palette().color(QPalette::Window);
        QCOMPARE(background, QColor(0x20, 0x20, 0x20));
        // The text and its background must differ by more than 128 in lightness, on the 0 to 255
        // scale.
        QVERIFY(qAbs(tip->palette().color(QPalette::WindowText).lightness() - background.lightness()) > 128);
        // The drawn panel behind the bulb and heading is dark too, not the white of a light scheme.
        const QRect panel = FindControl(dialog, res::kTipPanel)->geometry();
        // Samples a pixel two pixels inside the panel's bottom-right corner, away from the bulb
        // and the heading.
        QVERIFY(QColor(shot.pixel(panel.right() - 2, panel.bottom() - 2)).lightness() < 80);
    }

    void eachRun_continuesWithTheNextTipAndWraps() {
        // The first line starts with ';' and is skipped, so the file holds two tips and the third
        // run wraps back to the first.
        test::WriteBytes(TipsFile(), "; tips\n\xB5\xDA\xD2\xBB\ntwo\n");
        QCOMPARE(ShowOnce(), QStringLiteral("第一\n"));
        QCOMPARE(ShowOnce(), QStringLiteral("two\n"));
        QCOMPARE(ShowOnce(), QStringLiteral("第一\n"));
    }

    void newTipsFile_startsFromItsFirstTip() {
        test::WriteBytes(TipsFile(), "one\ntwo\nthree\n");
        QCOMPARE(ShowOnce(), QStringLiteral("one\n"));
        QCOMPARE(ShowOnce(), QStringLiteral("two\n"));
        // Setting the modification time back a day changes the file's time stamp, and the saved
        // position is then not reused.
        std::filesystem::last_write_time(TipsFile(),
                                         std::filesystem::last_write_time(TipsFile()) - std::chrono::hours(24));
        QCOMPARE(ShowOnce(), QStringLiteral("one\n"));
    }

    void nextButton_showsTheFollowingTip() {
        test::WriteBytes(TipsFile(), "one\ntwo\n");
        QSettings profile(Profile(), QSettings::IniFormat);
        TipDialog dialog(TipsFile(), profile);
        // Next moves on to the following tip within the same dialog.
        QTest::mouseClick(Control<QPushButton>(dialog, res::kTipNext), Qt::LeftButton);
        QCOMPARE(dialog.TipText(), QStringLiteral("two\n"));
    }

    void startUpChoice_isWrittenOnlyByTheCloseButton() {
        test::WriteBytes(TipsFile(), "one\n");
        QSettings profile(Profile(), QSettings::IniFormat);
        {
            TipDialog dialog(TipsFile(), profile);
            QVERIFY(dialog.ShowAtStartUp());
            dialog.open();
            Control<QCheckBox>(dialog, res::kTipShowAtStartUp)->click();
            // Escape closes the dialog without the OK button, so the toggled check box must not be
            // written to the profile.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
        QVERIFY(!profile.contains(QStringLiteral("Tip/StartUp")));
        {
            TipDialog dialog(TipsFile(), profile);
            dialog.open();
            Control<QCheckBox>(dialog, res::kTipShowAtStartUp)->click();
            // Closing with OK saves the unticked box as 1, and a new dialog then reads it back as
            // false.
            QTest::mouseClick(Control<QPushButton>(dialog, res::kIdOk), Qt::LeftButton);
        }
        QCOMPARE(profile.value(QStringLiteral("Tip/StartUp")).toInt(), 1);
        TipDialog again(TipsFile(), profile);
        QVERIFY(!again.ShowAtStartUp());
    }

    void fileWithoutTips_showsAClearTextAndDoesNotHang() {
        // The file holds a comment line, an empty line and a line of spaces only, so no line is a
        // tip and the search must end with a message.
        test::WriteBytes(TipsFile(), ";\n\n  \n");
        QCOMPARE(ShowOnce(), QStringLiteral("提示文件中没有可以显示的提示。"));
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::TipDialogTest)
#include "tip_dialog_test.moc"
