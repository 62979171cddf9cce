/*
 * Runs the link between the running program and a later start, over a local socket whose path lies
 * beside the instance lock file. Listen opens the server, and Serve takes each pending connection.
 * The client writes one encoded request line and gets back one line: "ok", "no" or "elsewhere"
 * with a tab and the program's folder. Only after the answer is sent does the running program emit
 * requested, on a zero-delay timer. HandOver is the client side: one time budget covers
 * connecting, writing and reading, and it returns true only on "ok".
 */
#include "shell/instance_channel.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstring>

#include "store/instance_lock.h"

namespace quillet {
namespace {

// Longest request line read; if this much is buffered without a newline, the connection is
// aborted.
constexpr qint64 kLongestRequest = 64 * 1024;
constexpr int kClientPatienceMs = 2000;

}  // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
    // Only the current user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::Serve);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::SocketPath() {
    return QString::fromStdString((InstanceLock::LockFilePath().parent_path() / "Quillet.socket").string());
}

bool InstanceChannel::Listen() {
    // listen fails on an existing socket file, so any file at that path is removed first.
    QLocalServer::removeServer(SocketPath());
    return m_server->listen(SocketPath());
}

void InstanceChannel::Serve() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its line is dropped; it cannot keep the program busy.
        QTimer::singleShot(kClientPatienceMs, socket, [socket] { socket->abort(); });
        // Runs on each readyRead. Partial data just waits for more, unless it already exceeds
        // kLongestRequest.
        const auto answer = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLongestRequest) {
                    socket->abort();
                }
                return;
            }
            QByteArray line = socket->readLine(kLongestRequest);
            line.chop(line.endsWith('\n') ? 1 : 0);  // the tabs at its end are empty fields, never trimmed
            std::optional<StartRequest> request = StartRequest::Decoded(line.toStdString());
            std::error_code ignored;
            // Both folders go through weakly_canonical, so two spellings of one path compare
            // equal. An empty request folder or an unset program folder skips the check and the
            // request is taken.
            if (request && !request->dataFolder.empty() && !m_programFolder.empty() &&
                std::filesystem::weakly_canonical(request->dataFolder, ignored) !=
                    std::filesystem::weakly_canonical(m_programFolder, ignored)) {
                // Another data folder: said to that start, and nothing of this program's is shown for it.
                socket->write(QByteArray("elsewhere\t") + QByteArray::fromStdString(m_programFolder.string()) + "\n");
                request.reset();
            } else {
                socket->write(request ? "ok\n" : "no\n");
            }
            socket->flush();
            socket->disconnectFromServer();
            if (request) {
                // After the answer: the later start ends at once, whatever the request opens.
                QTimer::singleShot(0, this, [this, request = *request] { emit requested(request); });
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        answer();  // what came with the connection has been read already
    }
}

bool InstanceChannel::HandOver(const StartRequest& request, int patienceMs, std::string* elsewhere) {
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(patienceMs)) {
        return false;
    }
    socket.write(QByteArray::fromStdString(request.Encoded() + "\n"));
    // The write gets what is left of the budget, but at least 1 ms, because a negative timeout
    // would mean waiting without limit.
    if (!socket.waitForBytesWritten(std::max<int>(1, patienceMs - static_cast<int>(clock.elapsed())))) {
        return false;
    }
    // The answer may come in pieces, so each wait gets the remaining budget. Example: with
    // patienceMs 1000 and 700 elapsed, it waits at most 300 ms.
    while (!socket.canReadLine()) {
        const int left = patienceMs - static_cast<int>(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left)) {
            return false;
        }
    }
    const QByteArray answer = socket.readLine().trimmed();
    // The folder is filled in only when the caller passed a pointer; the result is still false.
    if (answer.startsWith("elsewhere\t") && elsewhere) {
        *elsewhere = answer.mid(static_cast<qsizetype>(std::strlen("elsewhere\t"))).toStdString();
    }
    return answer == "ok";
}

}  // namespace quillet
