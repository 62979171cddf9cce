#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "shell/data_folder_watcher.h"
#include "store/category_file.h"
#include "support/test_world.h"

namespace quillet {

// The program and the command-line tool writing one data folder at once, as scripts do while the program sits
// in the tray all day.
class SharedFolderTest : public QObject {
    Q_OBJECT

    static QProcess* StartTool(World& world, const QStringList& arguments, const QByteArray& input) {
        auto* tool = new QProcess;
        tool->start(
            QStringLiteral(QUILLET_CLI_PATH),
            QStringList{QStringLiteral("--home"), QString::fromStdString(world.home.Path().string())} + arguments);
        tool->write(input);
        tool->closeWriteChannel();
        return tool;
    }

    // The category as it is on disk: every card read whole, or the test fails.
    static std::vector<CardRecord> OnDisk(World& world) {
        std::string name;
        std::int32_t count = 0;
        CardTable cards;
        const StoreError error = ReadCategoryFile(world.store.CategoryFolder() / "Qulan.001", ReadMode::Full,
                                                  HeaderCheck::Check, {name, count, &cards});
        std::vector<CardRecord> records;
        if (error) {
            qWarning("%s", error.Message().c_str());
            return records;  // the checks that follow fail on it
        }
        for (std::size_t i = 0; i < cards.Size(); ++i) {
            records.push_back(cards.At(i));
        }
        return records;
    }

    // The user types into card a and saves, over and over, while the tool writes.
    static void EditAndSave(World& world, int round) {
        world.Click(world.Card(0));
        world.frame->View().setPlainText(QStringLiteral("mine %1").arg(round));
        world.frame->View().document()->setModified(true);
        world.frame->Command(CommandId::SaveCard)->trigger();
    }

private slots:
    void fiftyAddsWhileTheProgramSaves_eachLandsOnceAndShowsWithinASecond() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}});
        world.Open(0, "c");
        const DataFolderWatcher watcher(world.store);
        std::vector<std::unique_ptr<QProcess>> tools;
        int round = 0;
        for (int i = 1; i <= 50; ++i) {
            tools.emplace_back(StartTool(
                world,
                {QStringLiteral("add"), QStringLiteral("0"), QStringLiteral("c"), QStringLiteral("card%1").arg(i)},
                QByteArray("text ") + QByteArray::number(i)));
            QVERIFY(tools.back()->waitForFinished(10000));
            QCOMPARE(tools.back()->exitCode(), 0);
            if (i % 5 == 0) {
                EditAndSave(world, ++round);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(world.CardCount(), 51, 1000);
        const std::vector<CardRecord> cards = OnDisk(world);
        QCOMPARE(cards.size(), std::size_t{51});
        QCOMPARE(cards[0], (CardRecord{"a", "mine 10", ""}));
        for (int i = 1; i <= 50; ++i) {
            QCOMPARE(cards[static_cast<std::size_t>(i)],
                     (CardRecord{"card" + std::to_string(i), "text " + std::to_string(i), ""}));
        }
        QVERIFY(world.prompter.notices.empty());
    }

    // The tool killed at random moments of its writes while the program saves: the file is always whole, every
    // add that finished is there, and so is the program's last save.
    void toolKilledAtRandomMoments_losesNothingThatWasDone() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}});
        world.Open(0, "c");
        const DataFolderWatcher watcher(world.store);
        std::vector<std::string> done;
        QRandomGenerator random(20261213);
        // Killed at a random moment within twice the time a whole add takes on this machine (sanitizer builds
        // are slow); every third one is left to finish.
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QProcess> measured(StartTool(
            world, {QStringLiteral("add"), QStringLiteral("0"), QStringLiteral("c"), QStringLiteral("k0")}, "x"));
        QVERIFY(measured->waitForFinished(10000));
        done.push_back("k0");
        const int wholeAddMs = static_cast<int>(timer.elapsed()) + 1;
        for (int i = 1; i <= 30; ++i) {
            std::unique_ptr<QProcess> tool(StartTool(
                world, {QStringLiteral("add"), QStringLiteral("0"), QStringLiteral("c"), QStringLiteral("k%1").arg(i)},
                QByteArray(200000, 'x')));
            if (i % 3 == 0) {
                QVERIFY(tool->waitForFinished(10000));
            } else {
                QTest::qWait(static_cast<int>(random.bounded(2 * wholeAddMs)));
                tool->kill();
                QVERIFY(tool->state() == QProcess::NotRunning || tool->waitForFinished(10000));
            }
            if (tool->exitStatus() == QProcess::NormalExit && tool->exitCode() == 0) {
                done.push_back("k" + std::to_string(i));
            }
            EditAndSave(world, i);
        }
        const std::vector<CardRecord> cards = OnDisk(world);
        QVERIFY(!cards.empty());
        QCOMPARE(cards[0], (CardRecord{"a", "mine 30", ""}));
        QCOMPARE(world.prompter.notices, std::vector<std::string>{});
        QVERIFY(done.size() >= 11);
        for (const std::string& name : done) {
            QVERIFY2(
                std::count_if(cards.begin(), cards.end(), [&](const CardRecord& c) { return c.name == name; }) == 1,
                name.c_str());
        }
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::SharedFolderTest)
#include "shared_folder_test.moc"
