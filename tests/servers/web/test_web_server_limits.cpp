// What keeps the web server answering under slow peers and slow pages, and
// its HTTPS mode.
#include "live_web_server.h"
#include "servers/web/web_db.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const std::string kLoadStatePage = "/delayData/delaychk_admin01.html";

// A peer that sends the start of a request and then one more header byte
// every `pause`, never finishing; returns after how long the server closed
// the connection, or -1 if it still was open after `giveUp`.
qint64 trickleUntilClosed(quint16 port, std::chrono::milliseconds pause, std::chrono::milliseconds giveUp)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    QElapsedTimer open;
    open.start();
    const std::string start = "GET " + kLoadStatePage + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    qint64 closedAfter = -1;
    while (open.elapsed() < giveUp.count()) {
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, int(pause.count())) > 0) {
            char byte = 0;
            if (recv(fd, &byte, 1, 0) <= 0) {
                closedAfter = open.elapsed();
                break;
            }
        }
        if (send(fd, "a", 1, MSG_NOSIGNAL) < 0) {
            closedAfter = open.elapsed();
            break;
        }
    }
    close(fd);
    return closedAfter;
}

QString tlsFile(const char *name)
{
    return QStringLiteral(QX_TEST_TLS_DIR "/") + QLatin1String(name);
}

} // namespace

class TestWebServerLimits : public QObject {
    Q_OBJECT

private slots:
    // One worker, held by a peer that never finishes its request: the
    // deadline frees it and the next caller is answered.
    void aTricklingPeerIsCutAtTheDeadline()
    {
        QString skip;
        const auto web = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) {
            config.threads = 1;
            config.requestTimeoutMs = 1000;
            config.requestDeadlineMs = 1500;
        });
        QVERIFY2(web, qPrintable(skip));
        auto slow = std::async(std::launch::async, [&] { return trickleUntilClosed(web->port(), 300ms, 8s); });
        // The next caller comes while the slow peer holds the worker; it is
        // answered once the deadline frees it, well within its own.
        std::this_thread::sleep_for(1000ms);

        QElapsedTimer waited;
        waited.start();
        httplib::Client next = web->client();
        next.set_read_timeout(10, 0);
        const auto answer = next.Get(kLoadStatePage);
        QVERIFY2(answer, qPrintable(QStringLiteral("%1 after %2 ms; %3")
                                        .arg(QString::fromStdString(httplib::to_string(answer.error())))
                                        .arg(waited.elapsed())
                                        .arg(web->logLines().join(QLatin1Char('\n')))));
        QCOMPARE(answer->status, 200);
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));

        const qint64 closedAfter = slow.get();
        QVERIFY2(closedAfter >= 1400 && closedAfter < 4000, qPrintable(QString::number(closedAfter)));
        QVERIFY(web->logLines().filter(QStringLiteral("cut after the 1500 ms deadline")).size() == 1);
    }

    // A connection that finishes in time is never cut, even when the
    // server is busy with others.
    void quickRequestsAreNotCut()
    {
        QString skip;
        const auto web = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) { config.requestDeadlineMs = 1000; });
        QVERIFY2(web, qPrintable(skip));
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 1500)
            QCOMPARE(web->get(kLoadStatePage).status, 200);
        QVERIFY(web->logLines().filter(QStringLiteral("deadline")).isEmpty());
    }

    // A page that holds one database connection does not hold the others.
    void aSlowBatchDoesNotHoldOtherStatements()
    {
        QTemporaryDir dir;
        QString error;
        const auto db = qx::web::WebDb::open({qx::db::Backend::Sqlite, dir.filePath(QStringLiteral("c.db")), {}, 5000}, 2,
                                             &error);
        QVERIFY2(db, qPrintable(error));
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> entered;
        auto slow = std::async(std::launch::async, [&] {
            db->batch([&](qx::db::CentralDb &) {
                entered.set_value();
                released.wait();
            });
        });
        entered.get_future().wait();

        auto quick = std::async(std::launch::async, [&] { return db->run(QStringLiteral("SELECT 1")); });
        const bool answeredBeside = quick.wait_for(3s) == std::future_status::ready;
        // A second batch waits for the first: their statements never interleave.
        std::atomic<bool> secondRan = false;
        auto second = std::async(std::launch::async, [&] { db->batch([&](qx::db::CentralDb &) { secondRan = true; }); });
        std::this_thread::sleep_for(300ms);
        const bool secondWaited = !secondRan;
        release.set_value();
        slow.get();
        second.get();
        QVERIFY(answeredBeside);
        QVERIFY(quick.get().ok);
        QVERIFY(secondWaited);
        QVERIFY(secondRan);
    }

    void httpsServesCheckedClientsOnly()
    {
        QString skip;
        const auto web = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) {
            config.tlsCertificateFile = tlsFile("test_server.crt");
            config.tlsKeyFile = tlsFile("test_server.key");
        });
        QVERIFY2(web, qPrintable(skip));
        httplib::SSLClient trusting("127.0.0.1", web->port());
        trusting.set_ca_cert_path(tlsFile("test_server.crt").toLocal8Bit().constData());
        trusting.enable_server_certificate_verification(true);
        const auto answer = trusting.Get(kLoadStatePage);
        QVERIFY2(answer, httplib::to_string(answer.error()).c_str());
        QCOMPARE(answer->status, 200);

        httplib::SSLClient untrusting("127.0.0.1", web->port());
        untrusting.enable_server_certificate_verification(true);
        QVERIFY(!untrusting.Get(kLoadStatePage));
        QCOMPARE(web->get(kLoadStatePage).status, -1); // plain HTTP gets no page
    }

    void aCertificateThatDoesNotLoadStopsTheStart()
    {
        QString error;
        const auto web = LiveWebServer::start(&error, [](qx::web::WebConfig &config) {
            config.tlsCertificateFile = tlsFile("missing.crt");
            config.tlsKeyFile = tlsFile("test_server.key");
        });
        QVERIFY(!web);
        QVERIFY2(error.contains(QLatin1String("TLS certificate")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestWebServerLimits)
#include "test_web_server_limits.moc"
