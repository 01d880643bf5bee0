#pragma once
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>
#include <functional>

class QTcpServer;

// A frame server on an ephemeral loopback port, running on its own thread so
// that the blocking client on the test thread can talk to it. Each request
// frame is answered by the script.
class FakeMiddleware {
public:
    struct Reply {
        QList<QByteArray> frames; // written back to back
        bool closeAfter = false;  // drop the connection after writing
        bool stopListening = false; // refuse every later connection
    };
    using Script = std::function<Reply(const QByteArray &body)>;

    explicit FakeMiddleware(Script script);
    ~FakeMiddleware();

    quint16 port() const { return m_port; }
    QList<QByteArray> bodies() const;   // request bodies in arrival order
    QList<QByteArray> codes() const;    // their message codes
    int connectionsAccepted() const;
    // Closes every open connection, as a restarting server does; keeps listening.
    void dropConnections();

    // A frame as the middleware writes it.
    static QByteArray frame(const QByteArray &body);
    // One answer page: Data with the given attributes text and result rows.
    static QByteArray page(const QByteArray &dataAttributes, const QList<QByteArray> &rows = {},
                           const QByteArray &code = "0000");

private:
    void record(const QByteArray &code, const QByteArray &body);
    void accepted();

    Script m_script;
    QThread m_thread;
    QObject *m_context = new QObject; // lives on m_thread
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<QByteArray> m_bodies;
    QList<QByteArray> m_codes;
    int m_connections = 0;
};
