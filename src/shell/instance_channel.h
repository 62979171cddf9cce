#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <string>

#include "shell/command_line.h"

class QLocalServer;

namespace quillet {

// How a later start reaches the running program: a local socket beside the instance lock, in the user's
// private runtime folder. The later start sends its request as one line and the program answers "ok".
class InstanceChannel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceChannel)

public:
    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    static QString SocketPath();
    // The running program's side. Only the holder of the instance lock listens, so a socket file found there is
    // left from a run that died, and is replaced.
    bool Listen();
    // A later start's side: true when the running program took the request within `patienceMs`. A request for
    // another data folder than the running program's is not taken: `elsewhere` gets the folder it uses.
    static bool HandOver(const StartRequest& request, int patienceMs = 1000, std::string* elsewhere = nullptr);
    // The running program's folder, which a request naming another one is told.
    void SetProgramFolder(std::filesystem::path folder) { m_programFolder = std::move(folder); }

signals:
    void requested(const quillet::StartRequest& request);

private:
    void Serve();

    QLocalServer* m_server;
    std::filesystem::path m_programFolder;
};

}  // namespace quillet
