/*
 * Decides whether an address may be opened and passes it to a browser or desktop opener as an
 * argument list. OpenAddress checks IsOpenableAddress, which parses through ParsedAddress: a
 * character filter first, then strict QUrl parsing. OpenWithDesktop builds the command with
 * BrowserCommand and either starts it detached or runs a known opener and waits for its exit
 * status. Either way, the outcome reaches done once.
 */
#include "shell/open_address.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <memory>

namespace quillet {

namespace {

bool IsHex(QChar c) { return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')); }

// The characters an address may hold as typed: those of RFC 3986, percent escapes that are whole, and letters
// beyond ASCII (which QUrl encodes). Blanks, quotes, backticks, controls and the like never pass.
bool HasOnlyAddressCharacters(const QString& text) {
    static const QString allowed = QStringLiteral("-._~:/?#[]@!$&'()*+,;=");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            // A '%' needs two hex digits after it, so "%4" at the end or "%zz" fails the whole
            // text.
            if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) {
                return false;
            }
            continue;
        }
        const bool ascii = c.unicode() < 0x80;
        // ASCII must be a letter, digit or listed sign; beyond ASCII only letters, numbers and
        // punctuation pass, so non-ASCII blanks and symbols fail.
        if (ascii ? !(c.isLetterOrNumber() || allowed.contains(c)) : !c.isLetterOrNumber() && !c.isPunct()) {
            return false;
        }
    }
    return true;
}

QUrl ParsedAddress(const QString& address) {
    // Blanks around a stored address are dropped; blanks inside it still fail the filter.
    const QString text = address.trimmed();
    if (!HasOnlyAddressCharacters(text)) {
        // An empty QUrl is invalid, so IsOpenableAddress refuses it.
        return {};
    }
    return QUrl(text, QUrl::StrictMode);
}

// What the browser is given: the address fully encoded, with the two characters a shell would act on as well.
QString EncodedAddress(const QUrl& url) {
    QString encoded = url.toString(QUrl::FullyEncoded);
    // Replaced after encoding, so "a$b'c" is handed over as "a%24b%27c".
    encoded.replace(QLatin1Char('$'), QStringLiteral("%24"));
    encoded.replace(QLatin1Char('\''), QStringLiteral("%27"));
    return encoded;
}

}  // namespace

bool IsOpenableAddress(const QString& address) {
    const QUrl url = ParsedAddress(address);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("mailto")) {
        // "mailto:" with no recipient has an empty path and is refused.
        return !url.path().isEmpty();
    }
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("ftp")) &&
           !url.host().isEmpty();
}

QStringList BrowserCommand(const QString& commandLine, const QString& address) {
    QString line = commandLine;
    // `firefox "%1"` is cut before the quote to `firefox `; a line without %1 is kept whole and
    // the address is still appended.
    qsizetype cut = line.indexOf(QStringLiteral("\"%1\""));
    if (cut < 0) {
        cut = line.indexOf(QStringLiteral("%1"));
    }
    if (cut >= 0) {
        line.truncate(cut);
    }
    // splitCommand keeps a quoted program path with blanks as one argument.
    QStringList command = QProcess::splitCommand(line);
    // The address stays one argument, whatever it holds.
    command.append(address);
    return command;
}

QString DefaultBrowserCommandLine() {
    const QString browser = qEnvironmentVariable("BROWSER");
    // The variable's value is taken as one command line with the quoted placeholder appended.
    return browser.isEmpty() ? QStringLiteral("xdg-open \"%1\"") : browser + QStringLiteral(" \"%1\"");
}

void OpenWithDesktop(const QUrl& url, const QString& browserCommandLine, QObject& owner,
                     std::function<void(bool opened)> done) {
    const QStringList command =
        BrowserCommand(browserCommandLine, url.isLocalFile() ? url.toString(QUrl::FullyEncoded) : EncodedAddress(url));
    // An empty command line leaves only the address, so there is no program to run.
    if (command.size() < 2) {
        done(false);
        return;
    }
    // These hand the address to the desktop's program and end; their status says whether there was one.
    static const QStringList kOpeners = {QStringLiteral("xdg-open"), QStringLiteral("gio"),
                                         QStringLiteral("kde-open"), QStringLiteral("kde-open5"),
                                         QStringLiteral("exo-open"), QStringLiteral("gnome-open")};
    // Matched by file name, so "/usr/bin/xdg-open" counts as an opener too.
    if (!kOpeners.contains(QFileInfo(command.first()).fileName())) {
        // A detached start reports only whether the program could be started.
        done(QProcess::startDetached(command.first(), command.mid(1)));
        return;
    }
    auto* opener = new QProcess(&owner);
    opener->setProgram(command.first());
    opener->setArguments(command.mid(1));
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // Shared by both handlers, so done runs once, for whichever signal answers first.
    auto answered = std::make_shared<bool>(false);
    const auto answer = [opener, answered, done](bool opened) {
        if (!*answered) {
            *answered = true;
            done(opened);
            // deleteLater because this runs inside the opener's own signal.
            opener->deleteLater();
        }
    };
    // With opener as context, the handlers go when owner deletes opener, and done is then never
    // called.
    QObject::connect(opener, &QProcess::finished, opener, [answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [answer](QProcess::ProcessError error) {
        // Other errors are left to finished, where a crash reports not opened.
        if (error == QProcess::FailedToStart) {
            answer(false);
        }
    });
    opener->start();
}

bool OpenAddress(const QString& address, const QString& browserCommandLine, QObject& owner,
                 std::function<void(bool opened)> done) {
    if (!IsOpenableAddress(address)) {
        return false;
    }
    // Parsed again from the same string, so the trimmed, checked address is what opens.
    OpenWithDesktop(ParsedAddress(address), browserCommandLine, owner, std::move(done));
    return true;
}

}  // namespace quillet
