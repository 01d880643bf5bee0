// What keeps the web server answering under slow peers, floods from one
// address and slow pages, and its HTTPS mode.
#include "http_peer.h"
#include "live_web_server.h"
#include "servers/web/web_db.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <future>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string kLoadStatePage = "/delayData/delaychk_admin01.html";

// A peer that sends the start of a request and then one more byte every
// `pause`, never finishing; returns after how long the server closed the
// connection, or -1 if it still was open after `giveUp`.
qint64 trickleUntilClosed(quint16 port, const std::string &start, std::chrono::milliseconds pause,
                          std::chrono::milliseconds giveUp)
{
    HttpPeer peer(port);
    QElapsedTimer open;
    open.start();
    peer.send(start);
    while (open.elapsed() < giveUp.count())
        if (peer.closedWithin(pause) || !peer.send("a"))
            return open.elapsed();
    return -1;
}

QString tlsFile(const char *name)
{
    return QStringLiteral(QX_TEST_TLS_DIR "/") + QLatin1String(name);
}

} // namespace

class TestWebServerLimits : public QObject {
    Q_OBJECT

private slots:
    void aTricklingPeerIsCutAtTheDeadline_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("head") << QByteArray("GET " + QByteArray::fromStdString(kLoadStatePage)
                                            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        QTest::newRow("body") << QByteArray("POST /_callchk.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\na=");
    }
    // With a single worker: a peer that trickles its request byte by byte
    // holds no worker while it does, and is cut at the request deadline.
    void aTricklingPeerIsCutAtTheDeadline()
    {
        QFETCH(QByteArray, start);
        QString skip;
        const auto web = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) {
            config.threads = 1;
            config.requestDeadlineMs = 1500;
        });
        QVERIFY2(web, qPrintable(skip));
        auto slow = std::async(std::launch::async, [&] { return trickleUntilClosed(web->port(), start.toStdString(), 100ms, 6s); });
        std::this_thread::sleep_for(200ms);

        for (const std::string &path : {std::string("/healthz"), kLoadStatePage}) {
            QElapsedTimer waited;
            waited.start();
            QCOMPARE(web->get(path).status, 200);
            QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
        }
        const qint64 closedAfter = slow.get();
        QVERIFY2(closedAfter >= 1450 && closedAfter < 3000, qPrintable(QString::number(closedAfter)));
        QTRY_COMPARE(web->logLines().filter(QStringLiteral("127.0.0.1 cut after the 1500 ms deadline")).size(), 1);
    }

    // The deadline is each request's: a kept connection that goes on asking
    // in time lives longer than it.
    void aKeptConnectionAskingInTimeIsNotCut()
    {
        QString skip;
        const auto web = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) { config.requestDeadlineMs = 500; });
        QVERIFY2(web, qPrintable(skip));
        HttpPeer peer(web->port());
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 1200) {
            QVERIFY(peer.sendGet("/healthz"));
            const HttpPeer::Answer answer = peer.read(2s);
            QCOMPARE(answer.status, 200);
            QVERIFY(!answer.closes());
            std::this_thread::sleep_for(100ms);
        }
        QVERIFY(web->logLines().filter(QStringLiteral("deadline")).isEmpty());
    }

    // An address that holds its share of connections gets no more, logged
    // once; another address is answered, and so is the first one again
    // when it lets one go.
    void connectionsBeyondTheShareOfAnAddressAreRefused()
    {
        QString skip;
        const auto web = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) { config.maxConnectionsPerAddress = 3; });
        QVERIFY2(web, qPrintable(skip));
        std::vector<std::unique_ptr<HttpPeer>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(std::make_unique<HttpPeer>(web->port()));
        for (int i = 0; i < 2; ++i) {
            HttpPeer beyond(web->port());
            QVERIFY(beyond.sendGet("/healthz"));
            QVERIFY(beyond.closedWithin(1s));
        }
        QCOMPARE(web->logLines().filter(QStringLiteral("127.0.0.1 refused: it already holds 3 connections")).size(), 1);

        HttpPeer elsewhere(web->port(), "127.0.0.2");
        QVERIFY(elsewhere.sendGet("/healthz"));
        QCOMPARE(elsewhere.read(2s).status, 200);
        // The held ones were never cut.
        QVERIFY(held.front()->sendGet("/healthz"));
        QCOMPARE(held.front()->read(2s).status, 200);

        held.pop_back();
        QVERIFY(answeredWithin(web->port(), "127.0.0.1", "/healthz", 2s));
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
        trusting.set_keep_alive(true);
        for (int i = 0; i < 2; ++i) {
            const auto answer = trusting.Get(kLoadStatePage);
            QVERIFY2(answer, httplib::to_string(answer.error()).c_str());
            QCOMPARE(answer->status, 200);
        }

        httplib::SSLClient untrusting("127.0.0.1", web->port());
        untrusting.enable_server_certificate_verification(true);
        QVERIFY(!untrusting.Get(kLoadStatePage));
        QCOMPARE(web->get(kLoadStatePage).status, -1); // plain HTTP gets no page
    }

    // The handshake counts against the first request's deadline.
    void aPeerThatNeverShakesHandsIsCut()
    {
        QString skip;
        const auto web = LiveWebServer::start(&skip, [](qx::web::WebConfig &config) {
            config.tlsCertificateFile = tlsFile("test_server.crt");
            config.tlsKeyFile = tlsFile("test_server.key");
            config.requestDeadlineMs = 500;
        });
        QVERIFY2(web, qPrintable(skip));
        HttpPeer silent(web->port());
        qint64 closedAfter = -1;
        QVERIFY(silent.closedWithin(3s, &closedAfter));
        QVERIFY2(closedAfter >= 450 && closedAfter < 2500, qPrintable(QString::number(closedAfter)));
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
