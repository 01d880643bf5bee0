/*
 * Runs a scripted frame server on a private thread. The constructor creates the listener there and
 * waits for its port. Each accepted socket cuts its incoming bytes at ETX and hands each body to
 * the script, and the script's Reply decides what is written back and whether the socket or the
 * listener closes. The log and counters are written on the server thread and read on the test
 * thread, so every access takes m_mutex.
 */
#include "fake_middleware.h"

#include "core/wire_frame.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

FakeMiddleware::FakeMiddleware(Script script)
    : m_script(std::move(script))
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // BlockingQueuedConnection makes the constructor wait until this lambda has run on m_thread,
    // so m_port is set before port() can be called, and the server and its sockets belong to that
    // thread.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                    accepted();
                    auto buffer = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                        *buffer += socket->readAll();
                        qsizetype end;
                        // A read can end mid-frame, so only complete frames are cut out and the
                        // tail waits in the shared buffer for the next readyRead: "ab\x03cd"
                        // answers "ab" and keeps "cd".
                        while ((end = buffer->indexOf('\x03')) >= 0) {
                            const QByteArray frame = buffer->left(end);
                            buffer->remove(0, end + 1);
                            // Byte 0 is skipped, bytes 1 to 4 are logged as the code, and
                            // everything from offset 14 up to the ETX is the body the script sees.
                            const QByteArray body = frame.mid(14);
                            record(frame.mid(1, 4), body);
                            const Reply reply = m_script(body);
                            for (const QByteArray &out : reply.frames)
                                socket->write(out);
                            socket->flush();
                            if (reply.stopListening)
                                m_server->close();
                            // Returning here leaves any frames still in the buffer unanswered.
                            if (reply.closeAfter) {
                                socket->disconnectFromHost();
                                return;
                            }
                        }
                    });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

void FakeMiddleware::dropConnections()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Accepted sockets are children of the server, so this reaches every connection still
            // open while the listener stays up.
            for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
                socket->disconnectFromHost();
        },
        Qt::BlockingQueuedConnection);
}

FakeMiddleware::~FakeMiddleware()
{
    // The server and its sockets are deleted on their own thread before it stops; the context goes
    // last, once nothing runs on it.
    QMetaObject::invokeMethod(m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

QList<QByteArray> FakeMiddleware::bodies() const
{
    QMutexLocker lock(&m_mutex);
    return m_bodies;
}

QList<QByteArray> FakeMiddleware::codes() const
{
    QMutexLocker lock(&m_mutex);
    return m_codes;
}

int FakeMiddleware::connectionsAccepted() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void FakeMiddleware::record(const QByteArray &code, const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_codes << code;
    m_bodies << body;
}

void FakeMiddleware::accepted()
{
    QMutexLocker lock(&m_mutex);
    ++m_connections;
}

QByteArray FakeMiddleware::frame(const QByteArray &body)
{
    return qx::wire::frameBytes("0000", body);
}

QByteArray FakeMiddleware::page(const QByteArray &dataAttributes, const QList<QByteArray> &rows,
                                const QByteArray &code)
{
    // dataAttributes is pasted in as written, so it must already be attribute text; the Message is
    // empty for code 0000 and "failed" for any other code.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zemk><header><ClientKey Value=\"QBOD8314\"/></header>"
                     "<Service><Error Code=\"" + code + "\" Message=\"" + (code == "0000" ? "" : "failed") + "\"/>"
                     "<Data " + dataAttributes + ">";
    for (const QByteArray &row : rows)
        xml += "<Result Value=\"" + row + "\"/>";
    return xml + "</Data></Service></zemk>";
}
