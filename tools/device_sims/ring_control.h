#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace qx::tools {

// How a running simulator is told to "ring": it listens on a local socket
// named after itself; `ringRunning` connects and sends one event line.
class RingControl : public QObject {
    Q_OBJECT
public:
    explicit RingControl(QObject *parent = nullptr);
    ~RingControl() override;
    bool listen(const QString &name);

signals:
    void ring(const QString &eventText);

private:
    std::unique_ptr<QLocalServer> m_server;
};

// Sends `eventText` to the simulator listening under `name`; false when none.
bool ringRunning(const QString &name, const QString &eventText);

} // namespace qx::tools
