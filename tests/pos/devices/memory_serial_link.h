#pragma once
#include "pos/devices/serial_link.h"

#include <QList>

namespace qx::pos::test {

// A serial line in memory: records what is written, delivers what a test
// feeds, and opens only when told it may.
class MemorySerialLink final : public SerialLink {
    Q_OBJECT
public:
    explicit MemorySerialLink(bool opens = true) : m_opens(opens) {}

    bool open(const QString &devicePath, qint32 baudRate) override
    {
        path = devicePath;
        rate = baudRate;
        m_open = m_opens;
        return m_open;
    }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open)
            return false;
        written += bytes;
        return true;
    }
    QString errorString() const override { return m_open ? QString() : QStringLiteral("No such file or directory"); }
    void feed(const QByteArray &bytes) { emit received(bytes); }

    QString path;
    qint32 rate = 0;
    QByteArray written;

private:
    bool m_opens;
    bool m_open = false;
};

} // namespace qx::pos::test
