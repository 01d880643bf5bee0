#pragma once
// A relay between the client core and a middleware on loopback, on its own
// thread: it passes frames both ways, and can lose the answer of a chosen
// request after the server has run it (the request reached the server, its
// answer never came back), dropping the client's connection as a broken line
// does.
#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <functional>

class QTcpServer;

class LossyRelay {
public:
    explicit LossyRelay(quint16 upstreamPort);
    ~LossyRelay();
    LossyRelay(const LossyRelay &) = delete;
    LossyRelay &operator=(const LossyRelay &) = delete;

    quint16 port() const { return m_port; }
    // The answers of the next `count` request bodies matching `request` are lost.
    void loseAnswers(std::function<bool(const QByteArray &body)> request, int count = 1);
    int answersLost() const;

private:
    struct Rule {
        std::function<bool(const QByteArray &)> matches;
        int left = 0;
        int lost = 0;
    };
    void relay(class QTcpSocket *client);
    bool takeLoss(const QByteArray &body);

    quint16 m_upstreamPort;
    QThread m_thread;
    QObject *m_context;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Rule m_rule;
};
