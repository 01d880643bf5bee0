// Command-line settings of the web server.
#include "servers/web/web_config.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

using qx::web::loadWebConfig;

// loadWebConfig takes the whole argument list with the program name first and returns ok, a
// message and the config. No server is started by these tests.
class TestWebConfig : public QObject {
    Q_OBJECT

private slots:
    void defaultsServeLoopbackOnTheProgramsPort()
    {
        // Only the program name is given, so every value checked below is a default.
        const auto load = loadWebConfig({QStringLiteral("qx_web")});
        QVERIFY(load.ok);
        QCOMPARE(load.config.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(load.config.port, quint16(9090));
        QCOMPARE(load.config.database.backend, qx::db::Backend::Sqlite);
        QCOMPARE(load.config.geoApiKey, QStringLiteral("demo"));
        // Loopback and the private ranges only; no session key: nothing that needs a login is accepted.
        QVERIFY(qx::servers::networkAllows(load.config.allowedNetworks, QHostAddress(QStringLiteral("192.168.1.7"))));
        QVERIFY(!qx::servers::networkAllows(load.config.allowedNetworks, QHostAddress(QStringLiteral("8.8.8.8"))));
        QVERIFY(load.config.sessionKey.isEmpty());
        // The limits the README documents.
        QCOMPARE(load.config.maxConnectionsPerAddress, 32);
        QCOMPARE(load.config.requestDeadlineMs, 10000);
        QCOMPARE(load.config.keepAliveRequests, 100);
        QCOMPARE(load.config.keepAliveIdleMs, 5000);
    }

    void limitsAreRead()
    {
        // Each limit is set to a small value unlike its default (for example 4 connections instead
        // of 32), so the checks show the option replaced the default.
        const auto load = loadWebConfig({QStringLiteral("qx_web"), QStringLiteral("--max-connections-per-address"),
                                         QStringLiteral("4"), QStringLiteral("--keep-alive-requests"), QStringLiteral("1"),
                                         QStringLiteral("--keep-alive-idle-ms"), QStringLiteral("250"),
                                         QStringLiteral("--request-deadline-ms"), QStringLiteral("300"),
                                         QStringLiteral("--max-queued"), QStringLiteral("2")});
        // When loading is refused, the loader's message is printed.
        QVERIFY2(load.ok, qPrintable(load.message));
        QCOMPARE(load.config.maxConnectionsPerAddress, 4);
        QCOMPARE(load.config.keepAliveRequests, 1);
        QCOMPARE(load.config.keepAliveIdleMs, 250);
        QCOMPARE(load.config.requestDeadlineMs, 300);
        QCOMPARE(load.config.maxQueuedRequests, 2);
    }

    // The session key comes from the middleware's file, never the command line.
    void sessionKeyIsReadFromTheMiddlewaresFile()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("middleware.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An INI [security] group. The value "the key" contains a space, so the check shows the
        // whole value is kept.
        file.write("[security]\nsession_key=the key\n");
        file.close();
        // "*" for --allowed-networks comes back as an empty network list.
        const auto load = loadWebConfig({QStringLiteral("qx_web"), QStringLiteral("--config"), ini,
                                         QStringLiteral("--allowed-networks"), QStringLiteral("*")});
        QVERIFY2(load.ok, qPrintable(load.message));
        QCOMPARE(load.config.sessionKey, QByteArray("the key"));
        QVERIFY(load.config.allowedNetworks.isEmpty());
    }

    void backendsAreChosen()
    {
        const auto sqlite = loadWebConfig({QStringLiteral("qx_web"), QStringLiteral("--sqlite"), QStringLiteral("/tmp/a.db")});
        QVERIFY(sqlite.ok);
        QCOMPARE(sqlite.config.database.sqlitePath, QStringLiteral("/tmp/a.db"));
        // The --pg value is kept verbatim as the connection string and switches the backend to
        // Postgres.
        const auto pg = loadWebConfig({QStringLiteral("qx_web"), QStringLiteral("--pg"), QStringLiteral("host=h dbname=qx")});
        QVERIFY(pg.ok);
        QCOMPARE(pg.config.database.backend, qx::db::Backend::Postgres);
        QCOMPARE(pg.config.database.pgConnInfo, QStringLiteral("host=h dbname=qx"));
    }

    void badSettingsAreRefused_data()
    {
        // Each row holds only the offending options. For example, 70000 exceeds the 16-bit port
        // range, /99 exceeds the 32 bits of an IPv4 address, and 10 ms and 50 ms fall below the
        // 100 ms minimums. Zero threads, queue, connections or requests are refused, as are two
        // backends at once, a certificate without a key, and an unreadable config file.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port beyond 65535") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("http")};
        QTest::newRow("two backends") << QStringList{QStringLiteral("--sqlite"), QStringLiteral("a.db"),
                                                      QStringLiteral("--pg"), QStringLiteral("host=h")};
        // A null QString is passed as the option's value, so the key is empty.
        QTest::newRow("empty geocoding key") << QStringList{QStringLiteral("--geo-apikey"), QString()};
        QTest::newRow("no threads") << QStringList{QStringLiteral("--threads"), QStringLiteral("0")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")};
        QTest::newRow("bad network") << QStringList{QStringLiteral("--allowed-networks"), QStringLiteral("10.0.0.0/99")};
        QTest::newRow("missing config file") << QStringList{QStringLiteral("--config"), QStringLiteral("/nonexistent/x.ini")};
        QTest::newRow("no queue") << QStringList{QStringLiteral("--max-queued"), QStringLiteral("0")};
        QTest::newRow("deadline under 100 ms") << QStringList{QStringLiteral("--request-deadline-ms"), QStringLiteral("10")};
        QTest::newRow("no connection per address")
            << QStringList{QStringLiteral("--max-connections-per-address"), QStringLiteral("0")};
        QTest::newRow("no request per connection") << QStringList{QStringLiteral("--keep-alive-requests"), QStringLiteral("0")};
        QTest::newRow("idle time under 100 ms") << QStringList{QStringLiteral("--keep-alive-idle-ms"), QStringLiteral("50")};
        QTest::newRow("no database connection") << QStringList{QStringLiteral("--db-connections"), QStringLiteral("0")};
        QTest::newRow("certificate without key") << QStringList{QStringLiteral("--tls-cert"), QStringLiteral("c.pem")};
    }
    void badSettingsAreRefused()
    {
        QFETCH(QStringList, arguments);
        // The program name is prepended because the loader expects it as the first argument.
        const auto load = loadWebConfig(QStringList{QStringLiteral("qx_web")} + arguments);
        QVERIFY(!load.ok);
        QVERIFY(!load.message.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWebConfig)
#include "test_web_config.moc"
