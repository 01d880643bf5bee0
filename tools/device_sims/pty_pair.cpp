/*
 * Opens a pseudo-terminal pair, puts the slave in raw mode and the master in non-blocking mode,
 * and watches the master with a socket notifier so that incoming bytes are emitted as received.
 * write sends bytes back through the master. Both descriptors stay open until destruction. On
 * destruction the notifier goes first, then the link made by linkAs is removed, and then both
 * descriptors are closed.
 */
#include "pty_pair.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qx::tools {

PtyPair::PtyPair(QObject *parent)
    : QObject(parent)
{
    char name[128] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Bytes pass untouched both ways, as on a serial cable.
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    // Non-blocking lets readMaster loop until read reports no more data, instead of stalling the
    // event loop on an empty master.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyPair::readMaster);
}

PtyPair::~PtyPair()
{
    // Dropped before the close so the notifier never watches a closed descriptor.
    m_notifier.reset();
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    if (m_master >= 0) {
        ::close(m_master);
        ::close(m_slave);
    }
}

bool PtyPair::linkAs(const QString &linkPath)
{
    QFile::remove(linkPath);
    if (!QFile::link(m_slavePath, linkPath))
        return false;
    m_linkPath = linkPath;
    return true;
}

bool PtyPair::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Any error other than EINTR ends the write with false, and that includes EAGAIN when the
        // master cannot take more bytes. Bytes already sent stay sent.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void PtyPair::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            emit received(QByteArray(buffer, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // EAGAIN: drained
    }
}

} // namespace qx::tools
