#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace qx::tools {

// The caller-ID relay: every connected store receives each call as one
// line, called line "-" caller number, ended by "\n".
class CallerIdRelay : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 5001;

    explicit CallerIdRelay(QObject *parent = nullptr);
    ~CallerIdRelay() override;

    // Port 0 picks a free one; see port().
    bool listen(quint16 port, const QString &address = QStringLiteral("127.0.0.1"));
    quint16 port() const;
    int storeCount() const;
    // Sends the event to every connected store; returns how many got it.
    int ring(const QString &eventText);
    // Drops every connection (a relay restart, as the stores see it).
    void dropStores();

signals:
    void storeConnected();

private:
    std::unique_ptr<QTcpServer> m_server;
    QList<QPointer<QTcpSocket>> m_stores;
};

} // namespace qx::tools
