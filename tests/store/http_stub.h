/*
 * A loopback HTTP server for tests that answers every request with the same body and status 200,
 * and keeps a parsed copy of each request. Each accepted socket gets its own growing buffer. Every
 * readyRead appends to that buffer and tries to parse it, and only a complete head plus
 * Content-Length bytes of body produces a Request, a reply and a closed connection. Everything
 * runs on the calling thread, so requests are served only while an event loop on that thread is
 * running.
 */
#pragma once
// A tiny HTTP server on loopback: every request, whatever its path, gets
// `body` with status 200, and is recorded. It runs on the test's thread; the
// client's waiting event loop serves it.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class HttpStub : public QObject {
public:
    // One parsed request; no header other than Content-Type is kept.
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };

    // Sent as the reply to every request; a test may change it between requests.
    QByteArray body;
    QList<Request> requests;

    HttpStub()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &HttpStub::accept);
        // Port 0 lets the OS pick a free port, which port() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    // Stops listening: later connections are refused.
    void stop() { m_server.close(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // A buffer for this connection, freed once a full request has been answered.
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (answer(socket, *buffer))
                    delete buffer;
            });
        }
    }

    // Answers once the whole request is in; false while it is incomplete.
    bool answer(QTcpSocket *socket, const QByteArray &data)
    {
        // Until the blank line that ends the head has arrived, nothing can be parsed; the caller
        // waits for more bytes.
        const qsizetype headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        Request request;
        // The request line, such as "POST /path HTTP/1.1", gives the method and path as its first
        // two words.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            // Header names are compared without regard to case. When Content-Length is missing,
            // the length stays 0, meaning no body.
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
            else if (name == "content-type")
                request.contentType = line.mid(colon + 1).trimmed();
        }
        // The head, the 4-byte separator and the declared body must all be present. For example, a
        // head ending at 100 with a length of 20 needs 124 bytes.
        if (data.size() < headerEnd + 4 + length)
            return false;
        request.body = data.mid(headerEnd + 4, length);
        requests << request;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The socket deletes itself once it is disconnected; disconnectFromHost first flushes the
        // reply.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return true;
    }

    QTcpServer m_server;
};
