/*
 * Implements a loopback HTTP server for tests. The constructor listens on a free local port and
 * wires each new socket so that every readyRead reaches answer(). answer() waits for the whole
 * header block, logs the request line, picks the route or a 404, and writes one response before
 * closing the socket. serve() registers routes under the shared prefix, getCount() counts the
 * logged GET lines for a name, and closedPort() returns a local port that has just been released.
 */
#include "fake_update_server.h"

#include <QTcpSocket>

namespace {
const QString Prefix = QStringLiteral("/app/Updater/ADM/");

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
}
} // namespace

FakeUpdateServer::FakeUpdateServer()
{
    // Port 0 lets the system choose a port, and port() reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString FakeUpdateServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(Prefix);
}

void FakeUpdateServer::serve(const QString &name, const Route &route)
{
    m_routes.insert(Prefix + name, route);
}

int FakeUpdateServer::getCount(const QString &name) const
{
    return requests.count(QStringLiteral("GET ") + Prefix + name);
}

void FakeUpdateServer::answer(QTcpSocket *socket)
{
    // Answer once the whole request head is in.
    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    // Discards the rest of the head; request bodies are never read.
    socket->readAll();
    const QString method = QString::fromLatin1(requestLine.value(0));
    const QString path = QString::fromLatin1(requestLine.value(1));
    requests << method + QLatin1Char(' ') + path;

    Route route{"no such file", 404};
    if (m_routes.contains(path)) {
        route = m_routes.value(path);
        // m_hits counts requests per path, so with failFirst set to 2 the first two requests get
        // 500 and the third gets the real route.
        if (m_hits[path]++ < route.failFirst)
            route = Route{"busy", 500};
    }
    const bool head = method == QStringLiteral("HEAD");
    QByteArray answer = statusLine(route.status);
    // HEAD always gets a length and never a body; a GET gets a length only when lengthOnGet is
    // set, and announcedExtra makes that length larger than the body.
    if (head || route.lengthOnGet)
        answer += "Content-Length: " + QByteArray::number(route.body.size() + route.announcedExtra) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    if (!head)
        answer += route.body;
    socket->write(answer);
    socket->disconnectFromHost();
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
