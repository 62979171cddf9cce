#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QObject;

namespace quillet {

// Only web and mail addresses are opened; anything else (a program's path from an imported file, say) is
// refused, so an address can never run a program.
bool IsOpenableAddress(const QString& address);

// The browser's command line for an address: the line is cut before a quoted "%1" (or before a bare %1), then
// a blank and the address are appended. Split into program and arguments, never handed to a shell.
QStringList BrowserCommand(const QString& commandLine, const QString& address);

// Opens the address (or the program's own help page, a local file) with the browser command line and says
// afterwards, through `done`, whether it was opened. A desktop opener (xdg-open and its kind) is waited for: its
// exit status tells whether the desktop had a program for it. A browser started directly counts as opened once
// it runs. `owner` keeps the waiting alive; `done` is not called once it is gone.
void OpenWithDesktop(const QUrl& url, const QString& browserCommandLine, QObject& owner,
                     std::function<void(bool opened)> done);
// The same for an address a user stored: refused (false at once, nothing started) unless IsOpenableAddress.
bool OpenAddress(const QString& address, const QString& browserCommandLine, QObject& owner,
                 std::function<void(bool opened)> done);

// The browser command line of this desktop: $BROWSER, else xdg-open.
QString DefaultBrowserCommandLine();

}  // namespace quillet
