#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace qx::tools {

// A pseudo-terminal pair standing in for a serial cable: the program under
// test opens slavePath() as its port, the simulator reads and writes the
// master side. The slave stays open here too, so the master never sees a
// hang-up while the program closes and reopens its port.
class PtyPair : public QObject {
    Q_OBJECT
public:
    explicit PtyPair(QObject *parent = nullptr);
    ~PtyPair() override;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Also names the slave by a stable link (e.g. /tmp/qx-terminal); false
    // when the link cannot be made.
    bool linkAs(const QString &linkPath);
    bool write(const QByteArray &bytes);

signals:
    void received(const QByteArray &bytes);

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace qx::tools
