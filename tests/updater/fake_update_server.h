#pragma once
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>

// A loopback HTTP server for the update run: answers GET and HEAD from a
// table of routes and can misbehave on purpose (error status, failing first
// requests, a body shorter than its announced length).
class FakeUpdateServer : public QObject {
    Q_OBJECT
public:
    struct Route {
        QByteArray body;
        int status = 200;
        int failFirst = 0;         // the first n requests get status 500
        qint64 announcedExtra = 0; // Content-Length exceeds the body by this, then the line drops
        bool lengthOnGet = true;   // false: GET answers end only by closing the line
    };

    FakeUpdateServer();
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const; // "http://127.0.0.1:<port>/app/Updater/ADM/"

    // Serves `route` at "/app/Updater/ADM/" + `name`.
    void serve(const QString &name, const Route &route);
    void serve(const QString &name, const QByteArray &body) { serve(name, Route{body}); }

    // "GET /app/Updater/ADM/x" and "HEAD ..." lines, in arrival order.
    QStringList requests;
    int getCount(const QString &name) const;

private:
    void answer(class QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_hits;
};

// A loopback port with nothing listening on it.
quint16 closedPort();
