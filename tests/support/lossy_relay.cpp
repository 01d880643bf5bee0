#include "lossy_relay.h"

#include "core/wire_frame.h"

#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Complete frames at the front of `buffer`, taken out of it, each with its ETX.
QList<QByteArray> takeFrames(QByteArray &buffer)
{
    QList<QByteArray> frames;
    qsizetype end;
    while ((end = buffer.indexOf(qx::wire::ETX)) >= 0) {
        frames << buffer.left(end + 1);
        buffer.remove(0, end + 1);
    }
    return frames;
}

} // namespace

LossyRelay::LossyRelay(quint16 upstreamPort)
    : m_upstreamPort(upstreamPort)
    , m_context(new QObject)
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket *client = m_server->nextPendingConnection())
                    relay(client);
            });
        },
        Qt::BlockingQueuedConnection);
}

LossyRelay::~LossyRelay()
{
    QMetaObject::invokeMethod(m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void LossyRelay::loseAnswers(std::function<bool(const QByteArray &body)> request, int count)
{
    QMutexLocker lock(&m_mutex);
    m_rule.matches = std::move(request);
    m_rule.left = count;
}

int LossyRelay::answersLost() const
{
    QMutexLocker lock(&m_mutex);
    return m_rule.lost;
}

bool LossyRelay::takeLoss(const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    if (m_rule.left <= 0 || !m_rule.matches || !m_rule.matches(body))
        return false;
    --m_rule.left;
    ++m_rule.lost;
    return true;
}

// Runs on the relay's thread: one upstream connection per client connection.
void LossyRelay::relay(QTcpSocket *client)
{
    client->setParent(m_server);
    auto *upstream = new QTcpSocket(client);
    auto fromClient = std::make_shared<QByteArray>();
    auto fromServer = std::make_shared<QByteArray>();
    auto losing = std::make_shared<bool>(false); // the next answer is lost
    const QPointer<QTcpSocket> guard(client);
    const auto cut = [guard] {
        if (guard)
            guard->deleteLater();
    };
    upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, upstream, fromClient, losing] {
        *fromClient += client->readAll();
        for (const QByteArray &frame : takeFrames(*fromClient)) {
            // Header: SOH, code, NUL, SOH, length, STX; the body runs to ETX.
            if (takeLoss(frame.mid(qx::wire::HeaderSize, frame.size() - qx::wire::HeaderSize - 1)))
                *losing = true;
            upstream->write(frame); // buffered until the upstream link is up
        }
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, client, [client, upstream, fromServer, losing, cut] {
        *fromServer += upstream->readAll();
        for (const QByteArray &frame : takeFrames(*fromServer)) {
            if (*losing) {
                // The server ran it; the client hears the line break instead.
                client->abort();
                cut();
                return;
            }
            client->write(frame);
        }
    });
    QObject::connect(client, &QTcpSocket::disconnected, client, cut);
    // A server that is gone, or goes, takes the client's line with it.
    const auto upstreamGone = [client, cut] {
        client->disconnectFromHost();
        cut();
    };
    QObject::connect(upstream, &QTcpSocket::disconnected, client, upstreamGone);
    QObject::connect(upstream, &QTcpSocket::errorOccurred, client, upstreamGone);
}
