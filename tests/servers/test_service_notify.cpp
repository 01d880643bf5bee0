// The servers tell systemd (Type=notify) that they are ready only once their
// ports accept connections, and that they are stopping at SIGTERM.
#include "tests/servers/db/db_test_support.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The datagram socket systemd listens on, named by NOTIFY_SOCKET.
class NotifySocket {
public:
    // Creates a Unix datagram socket and binds it to the path. The copy is cut to leave sun_path's
    // last byte zero from the zeroed address, so the name stays terminated.
    explicit NotifySocket(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof address.sun_path - 1));
        // bound() is true only when both creating the socket and binding it succeeded.
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        // With a 100 ms receive timeout, receive returns empty instead of blocking, so the
        // callers' loop counts set the overall wait.
        const timeval wait{0, 100 * 1000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~NotifySocket() { ::close(m_fd); }
    bool bound() const { return m_bound; }

    // The next message within 100 ms; empty when none came.
    QByteArray receive()
    {
        char buffer[512];
        // Each recv returns one datagram, so each call yields one notification message.
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        return got > 0 ? QByteArray(buffer, int(got)) : QByteArray();
    }

private:
    int m_fd;
    bool m_bound = false;
};

// Listening on port 0 makes the system assign a free loopback port, which is read back. The probe
// closes on return so that the server can bind that port.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool portAccepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Checks only that a TCP connection completes within one second; nothing is sent.
    return probe.waitForConnected(1000);
}

} // namespace

class TestServiceNotify : public QObject {
    Q_OBJECT

private slots:
    void readyOnceListeningStoppingAtSigterm_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("portOption");
        QTest::addColumn<QString>("databaseOption");
        // The two servers name their port and SQLite options differently, so each row carries its
        // own option names.
        QTest::newRow("middleware") << QStringLiteral(QX_MIDDLEWARE_BINARY) << "--ports" << "--sqlite-path";
        QTest::newRow("web server") << QStringLiteral(QX_WEB_BINARY) << "--port" << "--sqlite";
    }

    void readyOnceListeningStoppingAtSigterm()
    {
        QFETCH(QString, program);
        QFETCH(QString, portOption);
        QFETCH(QString, databaseOption);
        QString skip;
        // If no SQLite test database can be created, the test fails with the helper's reason text.
        auto db = qx::db::test::TestDatabase::create(qx::db::Backend::Sqlite, &skip);
        QVERIFY2(db, qPrintable(skip));
        QVERIFY2(db->createDemo(&skip), qPrintable(skip));
        QTemporaryDir dir;
        NotifySocket notify(dir.filePath(QStringLiteral("notify")));
        QVERIFY(notify.bound());

        const quint16 port = freePort();
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The server finds the socket through NOTIFY_SOCKET in its environment, set here to the
        // socket bound above.
        environment.insert(QStringLiteral("NOTIFY_SOCKET"), dir.filePath(QStringLiteral("notify")));
        server.setProcessEnvironment(environment);
        // The server's stderr is passed through to the test's stderr, so its messages appear in
        // the test output.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(program, {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), portOption, QString::number(port),
                               databaseOption, db->config().sqlitePath});
        QVERIFY(server.waitForStarted());

        QByteArray message;
        // Waits up to 200 times 100 ms, about 20 seconds, and stops early if the server exits, so
        // a crash fails at once on an empty message.
        for (int i = 0; i < 200 && message.isEmpty() && server.state() == QProcess::Running; ++i)
            message = notify.receive();
        // The first message must be exactly READY=1, with nothing else in the same datagram.
        QCOMPARE(message, QByteArray("READY=1"));
        QVERIFY(portAccepts(port)); // already listening when it said so

        // terminate sends SIGTERM. The server must then send STOPPING=1 within about 10 seconds
        // and exit with code 0 within 30.
        server.terminate();
        message.clear();
        for (int i = 0; i < 100 && message.isEmpty(); ++i)
            message = notify.receive();
        QCOMPARE(message, QByteArray("STOPPING=1"));
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServiceNotify)
#include "test_service_notify.moc"
