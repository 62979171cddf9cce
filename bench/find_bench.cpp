#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_data.h"
#include "shell/find_panel.h"
#include "shell/main_frame.h"
#include "silent_prompter.h"
#include "store/codec.h"

// Entry mode's search as you type on a real display (run it under xvfb-run): each text typed a character at a
// time into the search field of the program's window over stores of 20,000, 100,000 and 400,000 cards (20, 100
// and 400 categories of 1,000, from make_store.py), timed from the key to the painted list of its first
// results (for a text found nowhere: to the painted "没有找到"), against `grep -c -F` of the same stored bytes over
// the same files, with the longest time the window was blocked and its resident memory.
namespace quillet::bench {
namespace {

using Clock = std::chrono::steady_clock;

double FolderMiB(const std::filesystem::path& folder) {
    double bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        bytes += static_cast<double>(entry.file_size());
    }
    return bytes / (1 << 20);
}

// The median of runs of a command over the store's files, the stored bytes of the text as its pattern: given
// as bytes to grep, as a regular expression of byte escapes to ripgrep (`regex`), which takes no other bytes.
double CommandMs(const std::string& program, const std::string& stored, const std::filesystem::path& data,
                 bool regex = false) {
    std::string pattern;
    for (const char byte : stored) {
        char escaped[8];  // octal for printf: the shell's may know no hexadecimal escapes
        std::snprintf(escaped, sizeof escaped, regex ? "\\x%02X" : "\\%03o", static_cast<unsigned char>(byte));
        pattern += std::isalnum(static_cast<unsigned char>(byte)) ? std::string(1, byte) : std::string(escaped);
    }
    const std::string argument = regex ? "'" + pattern + "'" : "\"$(printf '" + pattern + "')\"";
    const std::string command =
        "LC_ALL=C " + program + " " + argument + " '" + data.string() + "'/Qu* > /dev/null 2>&1";
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        runs.push_back(MsOf([&] { static_cast<void>(std::system(command.c_str())); }));
    }
    return Median(runs);
}

bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

struct Keystrokes {
    std::vector<double> firstMs;  // key to the painted first results, each keystroke
    double lastKeyMedianMs = 0;   // of the whole text's last keystroke, over the runs
    double allFoundMs = 0;        // key to the search's end, the last keystroke, median
    std::size_t found = 0;
};

class Typist final : public QObject {
public:
    explicit Typist(CMainFrame& frame) : m_frame(frame), m_panel(frame.Finder()) {
        m_panel.List()->viewport()->installEventFilter(this);
        // The window's clock: the longest time between two turns of its event loop.
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            m_longestBlockMs = std::max(m_longestBlockMs, MsSince(m_lastTurn));
            m_lastTurn = Clock::now();
        });
    }

    // Types the text a character at a time into an empty field, as often as asked.
    Keystrokes Type(const QString& text, int runs) {
        Keystrokes result;
        std::vector<double> last, ends;
        m_lastTurn = Clock::now();
        m_ticks.start();
        m_lastTurn = Clock::now();
        m_ticks.start();
        for (int run = 0; run < runs; ++run) {
            m_panel.Field()->clear();
            Settle();
            for (qsizetype length = 1; length <= text.size(); ++length) {
                const double ms = Keystroke(text.left(length), text.at(length - 1));
                result.firstMs.push_back(ms);
                if (length == text.size()) {
                    last.push_back(ms);
                    while (!m_panel.Finder().Current().finished) {
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                        m_finishedAt = Clock::now();
                    }
                    ends.push_back(std::chrono::duration<double, std::milli>(m_finishedAt - m_keyAt).count());
                    result.found = m_panel.Finder().Current().found;
                }
            }
        }
        m_ticks.stop();
        m_ticks.stop();
        result.lastKeyMedianMs = Median(last);
        result.allFoundMs = Median(ends);
        return result;
    }

    void ResetClock() { m_longestBlockMs = 0; }
    double LongestBlockMs() const { return m_longestBlockMs; }

private:
    // One character committed as an input method does, then the event loop until the list shows the results
    // of the new text, painted.
    double Keystroke(const QString& typed, QChar character) {
        m_keyAt = Clock::now();
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(m_panel.Field(), &commit);
        const CardFinder& finder = m_panel.Finder();
        while (finder.Current().typed != typed ||
               (m_panel.List()->model()->rowCount() == 0 && !finder.Current().finished)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            m_finishedAt = Clock::now();
        }
        // Until the list was painted with them, as the window paints, in a turn of its event loop; a list that
        // looks the same (still empty) is not painted again.
        const Clock::time_point arrived = Clock::now();
        m_painted = false;
        while (!m_painted && MsSince(arrived) < 50) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!m_painted) {
            return std::chrono::duration<double, std::milli>(arrived - m_keyAt).count();
        }
        return MsSince(m_keyAt);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_painted = true;
        }
        return QObject::eventFilter(watched, event);
    }

    void Settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    CMainFrame& m_frame;
    FindPanel& m_panel;
    QTimer m_ticks;
    Clock::time_point m_lastTurn = Clock::now();
    Clock::time_point m_keyAt = Clock::now();
    Clock::time_point m_finishedAt = Clock::now();  // when the search was last seen running, then finished
    double m_longestBlockMs = 0;
    bool m_painted = false;
};

struct Store {
    const char* home;
    int cards;
    double goalMs;  // first results of a keystroke
};

}  // namespace
}  // namespace quillet::bench

int main(int argc, char** argv) {
    using namespace quillet;
    using namespace quillet::bench;
    QApplication app(argc, argv);
    std::filesystem::path root = argc > 1 ? std::filesystem::path(argv[1]) : ScratchFolder() / "stores";
    if (!std::filesystem::exists(root / "spread20k")) {
        std::filesystem::remove_all(root);
        const std::string make = "python3 '" QUILLET_BENCH_DIR "/make_store.py' '" + root.string() + "' --spread";
        if (std::system(make.c_str()) != 0) {
            std::printf("could not make the stores\n");
            return 1;
        }
    }
    // A Chinese word in two cards of three, an identifier typed without capitals (either case), the marked
    // word of one card in a hundred, and a text found nowhere.
    const QString texts[] = {QStringLiteral("数据"), QStringLiteral("qstring"), QStringLiteral("needle"),
                             QStringLiteral("QString::arg")};
    const Store stores[] = {{"spread20k", 20000, 30}, {"spread100k", 100000, 30}, {"many", 400000, 100}};
    const bool ripgrep = Installed("rg");
    bool met = true;
    for (const Store& size : stores) {
        const std::filesystem::path home = root / size.home;
        const double storeMiB = FolderMiB(home / "Qu_data");
        CardStore store(home);
        AppSettings settings;
        SilentPrompter prompter;
        CMainFrame frame(store, prompter, settings);
        frame.resize(1000, 700);
        frame.show();
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double windowMiB = ResidentMiB();
        frame.Finder().Start();
        Typist typist(frame);
        typist.Type(texts[0], 1);  // warm: the files in the page cache
        typist.ResetClock();
        std::printf("\n%d cards in %s (%.0f MiB):\n", size.cards, size.home, storeMiB);
        double worstFirstMs = 0;
        for (const QString& text : texts) {
            const Keystrokes keys = typist.Type(text, 5);
            const std::string stored = ToStoredText(text.toStdString());
            // The search ignores the case of a text without capitals, as grep -i does.
            const bool eitherCase = text == text.toLower() && text != text.toUpper();
            const double grepMs =
                CommandMs(eitherCase ? "grep -c -F -i --" : "grep -c -F --", stored, home / "Qu_data");
            const double worst = *std::max_element(keys.firstMs.begin(), keys.firstMs.end());
            worstFirstMs = std::max(worstFirstMs, worst);
            std::printf("  %-14s found %7zu: first results %6.1f ms (slowest keystroke %6.1f ms), all found %6.1f ms\n",
                        text.toStdString().c_str(), keys.found, keys.lastKeyMedianMs, worst, keys.allFoundMs);
            std::printf("  ratio first results / grep -c -F%s of the stored bytes: %.2f (%.1f ms)\n",
                        eitherCase ? " -i" : "", keys.lastKeyMedianMs / grepMs, grepMs);
            if (ripgrep) {
                const double rgMs = CommandMs(eitherCase ? "rg -c -a -i --no-unicode --" : "rg -c -a --no-unicode --",
                                              stored, home / "Qu_data", true);
                std::printf("  ratio all found / ripgrep -c: %.2f (%.1f ms)\n", keys.allFoundMs / rgMs, rgMs);
            }
        }
        const double residentMiB = ResidentMiB() - windowMiB;
        std::printf("  slowest keystroke to its first results: %.1f ms (goal: <= %.0f ms)\n", worstFirstMs,
                    size.goalMs);
        std::printf("  longest block of the window: %.1f ms (goal: <= 16 ms)\n", typist.LongestBlockMs());
        std::printf(
            "  ratio resident memory the search added / the store: %.2f (%.1f MiB above the window's %.0f MiB; "
            "goal: <= 1.5)\n",
            residentMiB / storeMiB, residentMiB, windowMiB);
        met = met && worstFirstMs <= size.goalMs && typist.LongestBlockMs() <= 16 && residentMiB <= 1.5 * storeMiB;
    }
    return met ? 0 : 1;
}
