/*
 * Runs a local-socket server where each connected client sends newline-terminated lines, and each
 * line is emitted, trimmed, as ring. ringRunning is the client side: it waits up to two seconds to
 * connect and up to two more to finish writing its one line.
 */
#include "ring_control.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace qx::tools {

RingControl::RingControl(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QLocalServer>())
{
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine())
                    emit ring(QString::fromUtf8(socket->readLine()).trimmed());
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

RingControl::~RingControl() = default;

bool RingControl::listen(const QString &name)
{
    // A leftover server of the same name is removed first, so listen is not refused because of a
    // stale socket left by an earlier run.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool ringRunning(const QString &name, const QString &eventText)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(eventText.toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return sent;
}

} // namespace qx::tools
