#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace qx::store {

// `TDMCID`: the line client of the caller-ID relay. Each line it receives
// ("\n"-terminated) is one call event. Nothing is sent to the relay. A lost
// or refused connection is retried after 1 s, doubling up to 60 s, and the
// wait starts again from 1 s once connected, so that a relay restart does
// not silence caller ID for the rest of the day.
class TDMCID : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstRetryMs = 1000;
    static constexpr int LongestRetryMs = 60000;

    TDMCID(QString host, quint16 port, QObject *parent = nullptr);
    ~TDMCID() override;

    // DataModuleCreate: connects; failures only schedule a retry.
    void DataModuleCreate();
    bool isConnected() const;
    // The wait before the next attempt; the timer calls tick().
    int retryDelayMs() const { return m_retryDelayMs; }
    QTimer &retryTimer() { return m_retryTimer; }
    void tick();

signals:
    void lineReceived(const QString &line);
    void connectedChanged(bool connected);

private:
    void readLines();
    void scheduleRetry();

    QString m_host;
    quint16 m_port;
    std::unique_ptr<QTcpSocket> ipwIPPort1;
    QTimer m_retryTimer;
    int m_retryDelayMs = FirstRetryMs;
};

} // namespace qx::store
