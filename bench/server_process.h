#pragma once
// The middleware as a child process of a benchmark, with its memory, CPU
// and descriptors read from /proc.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

// ------------------------------------------------------------ server process

class ServerProcess {
public:
    ServerProcess(QString program, QStringList arguments, quint16 port)
        : m_program(std::move(program)), m_arguments(std::move(arguments)), m_port(port)
    {
    }
    ~ServerProcess() { stop(); }

    quint16 port() const { return m_port; }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(m_program, m_arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        for (int i = 0; i < 500; ++i) { // up to 10 s for the database to open
            if (canConnect(m_port))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    // SIGTERM, then wait for the clean shutdown.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }
    long rssKb() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        }
        return -1;
    }
    // User and system time of all the server's threads so far.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // The fields after the command name, which ends at the last ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    int openFiles() const
    {
        return int(QDir(QStringLiteral("/proc/%1/fd").arg(m_process.processId())).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    }

private:
    static bool canConnect(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    QString m_program;
    QStringList m_arguments;
    quint16 m_port;
    QProcess m_process;
};

inline quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// How the servers of a run are started: the same settings, each on its own
// port and with its own firewall mode.
struct ServerSetup {
    QString program;
    QStringList arguments; // all but the port and the firewall mode

    std::unique_ptr<ServerProcess> start(const QString &firewall) const
    {
        const quint16 port = freePort();
        auto server = std::make_unique<ServerProcess>(
            program, arguments + QStringList{QStringLiteral("--ports"), QString::number(port), QStringLiteral("--firewall"), firewall},
            port);
        if (!server->start())
            qFatal("the server (firewall %s) did not start", qPrintable(firewall));
        return server;
    }
};

} // namespace bench
