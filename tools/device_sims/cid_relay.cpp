/*
 * Serves caller-ID lines over TCP. The newConnection handler keeps each accepted socket as a
 * guarded pointer. ring() writes one line to each connected socket, and dropStores() aborts them
 * all. Sockets delete themselves on disconnect, so list entries can turn null and are skipped or
 * pruned.
 */
#include "cid_relay.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace qx::tools {

CallerIdRelay::CallerIdRelay(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QTcpServer>())
{
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so they are all drained.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            m_stores.append(socket);
            emit storeConnected();
        }
    });
}

CallerIdRelay::~CallerIdRelay() = default;

bool CallerIdRelay::listen(quint16 port, const QString &address)
{
    return m_server->listen(QHostAddress(address), port);
}

quint16 CallerIdRelay::port() const
{
    return m_server->serverPort();
}

int CallerIdRelay::storeCount() const
{
    int count = 0;
    for (const auto &store : m_stores)
        count += store && store->state() == QAbstractSocket::ConnectedState;
    return count;
}

int CallerIdRelay::ring(const QString &eventText)
{
    // Sockets deleted after a disconnect leave null pointers, which are removed before use.
    m_stores.removeAll(nullptr);
    int reached = 0;
    for (const auto &store : std::as_const(m_stores))
        if (store->state() == QAbstractSocket::ConnectedState && store->write(eventText.toUtf8() + '\n') > 0)
            ++reached;
    return reached;
}

void CallerIdRelay::dropStores()
{
    for (const auto &store : std::as_const(m_stores))
        if (store)
            store->abort();
    m_stores.clear();
}

} // namespace qx::tools
