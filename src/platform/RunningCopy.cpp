/*
 * Lets a second start of the program ask the copy already running to show itself, over a local
 * socket named from the lock file's path and the user id. The running copy calls listen() and
 * emits showRequested when a client sends the show line. A new copy calls askToShow() and learns
 * from the "ok" reply whether the running copy read it.
 */
#include "RunningCopy.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

const QByteArray ShowRequest = "show\n";

} // namespace

QString RunningCopy::socketName(const QString &lockPath)
{
    const QByteArray where = QFileInfo(lockPath).absoluteFilePath().toUtf8();
    // Sixteen hex digits of the path's SHA-256 keep the name short while lock files at different
    // paths get different sockets. The uid keeps different users apart.
    const QByteArray digest = QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("qcws-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

bool RunningCopy::askToShow(const QString &socketName, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer tells that the running copy read the request.
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}

RunningCopy::RunningCopy(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // Only this user may ask.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Until a whole line has arrived the socket stays open and waits for more data.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == ShowRequest) {
                    socket->write("ok\n");
                    socket->flush();
                    emit showRequested();
                }
                // Any first line, the show request or not, ends the connection. The disconnected
                // signal then deletes the socket.
                socket->disconnectFromServer();
            });
        }
    });
}

bool RunningCopy::listen(const QString &socketName)
{
    // This copy holds the lock, so a socket of that name is a leftover.
    QLocalServer::removeServer(socketName);
    return m_server->listen(socketName);
}
