#pragma once

#include <QObject>
#include <QString>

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
    // A later start's side: true when the running program took the request within `patienceMs`.
    static bool HandOver(const StartRequest& request, int patienceMs = 1000);

signals:
    void requested(const quillet::StartRequest& request);

private:
    void Serve();

    QLocalServer* m_server;
};

}  // namespace quillet
