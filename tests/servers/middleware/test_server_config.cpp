/*
 * Checks loadServerConfig against built argument lists: defaults with no options, an INI file
 * overlaid by command-line options, a table of values that must be refused, and the
 * allowed-network list. Each list starts with the program name, so options begin at the second
 * entry. Each case reads the returned ConfigLoad: ok and error give the outcome, and config holds
 * the values. The file test writes its own INI into a temporary directory, so no case depends on
 * another.
 */
#include "servers/middleware/server_config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qx::mw;

class TestServerConfig : public QObject {
    Q_OBJECT
private slots:
    void defaultsServeTheEightPorts();
    void commandLineOverridesTheFile();
    void refusesBadValues_data();
    void refusesBadValues();
    void allowedNetworks();
};

void TestServerConfig::defaultsServeTheEightPorts()
{
    const ConfigLoad load = loadServerConfig({QStringLiteral("qx_middleware")});
    QVERIFY(load.ok);
    // With only the program name, the ports are these eight in this exact order; QCOMPARE on a
    // QList checks order as well as content.
    QCOMPARE(load.config.ports, (QList<quint16>{19991, 19992, 19993, 19994, 19981, 19982, 19983, 19984}));
    QCOMPARE(load.config.backend, QStringLiteral("sqlite"));
    // Only positivity is checked, so the default page size can change without breaking this case.
    QVERIFY(load.config.pageSize > 0);
}

void TestServerConfig::commandLineOverridesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mw.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file sets every section the loader reads. pg_conninfo is quoted because its value holds
    // spaces and equals signs, and pgConnInfo is expected without the quotes.
    file.write("[server]\nhost=127.0.0.1\nports=20001,20002\npage_size=50\nworkers=3\nheavy_workers=0\n"
               "[database]\nbackend=postgres\npg_conninfo=\"host=/tmp dbname=qx\"\n[log]\nlevel=debug\n"
               "[login]\nworkers=1\nfree_failures_per_id=7\nmax_delay_ms=60000\n");
    file.close();

    // --workers and --ports appear both here and in the file, so those two fields show the command
    // line winning. Every other field comes only from the file, which shows the file was read.
    const ConfigLoad load = loadServerConfig({QStringLiteral("qx_middleware"), QStringLiteral("--config"), path,
                                              QStringLiteral("--workers"), QStringLiteral("8"),
                                              QStringLiteral("--ports"), QStringLiteral("0")});
    QVERIFY2(load.ok, qPrintable(load.error));
    QCOMPARE(load.config.host, QStringLiteral("127.0.0.1"));
    // Port 0 is accepted, unlike 70000 in the refused table. It replaces both of the file's ports
    // rather than being added to them.
    QCOMPARE(load.config.ports, QList<quint16>{0});
    QCOMPARE(load.config.pageSize, 50);
    QCOMPARE(load.config.workers, 8);
    // heavy_workers=0 is accepted while --workers 0 is refused, so the two counts have different
    // lower bounds.
    QCOMPARE(load.config.heavyWorkers, 0);
    QCOMPARE(load.config.backend, QStringLiteral("postgres"));
    QCOMPARE(load.config.pgConnInfo, QStringLiteral("host=/tmp dbname=qx"));
    QCOMPARE(load.config.logLevel, LogLevel::Debug);
    QCOMPARE(load.config.loginWorkers, 1);
    QCOMPARE(load.config.loginBackoff.freeFailuresPerLogin, 7);
    QCOMPARE(load.config.loginBackoff.maxDelayMs, 60000);
    // The file sets no per-peer count, so that field keeps the value of a default-built
    // LoginBackoff. Comparing against that object ties the check to the struct's own default.
    QCOMPARE(load.config.loginBackoff.freeFailuresPerPeer, LoginBackoff().freeFailuresPerPeer);
}

void TestServerConfig::refusesBadValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row adds options after the program name; one bad option must fail the whole load.
    QTest::newRow("port out of range") << QStringList{"--ports", "70000"};
    QTest::newRow("port not a number") << QStringList{"--ports", "19991,abc"};
    QTest::newRow("zero workers") << QStringList{"--workers", "0"};
    QTest::newRow("negative heavy workers") << QStringList{"--heavy-workers", "-1"};
    QTest::newRow("page size text") << QStringList{"--page-size", "many"};
    QTest::newRow("unknown backend") << QStringList{"--backend", "oracle"};
    QTest::newRow("unknown log level") << QStringList{"--log-level", "loud"};
    // A prefix length of 99 is larger than the 32 bits an IPv4 address has.
    QTest::newRow("bad network") << QStringList{"--allowed-networks", "10.0.0.0/99"};
    QTest::newRow("unknown option") << QStringList{"--colour"};
    // A --config path that does not exist is an error; the loader does not fall back to defaults.
    QTest::newRow("missing file") << QStringList{"--config", "/nonexistent/mw.ini"};
}

void TestServerConfig::refusesBadValues()
{
    QFETCH(QStringList, arguments);
    const ConfigLoad load = loadServerConfig(QStringList{QStringLiteral("qx_middleware")} + arguments);
    QVERIFY(!load.ok);
    // A refusal must carry a message so that the caller can report the reason.
    QVERIFY(!load.error.isEmpty());
}

void TestServerConfig::allowedNetworks()
{
    const ConfigLoad byDefault = loadServerConfig({QStringLiteral("qx_middleware")});
    // An address counts as allowed when any entry of allowedNetworks contains it. On an empty list
    // this helper answers false for every address.
    const auto allows = [](const ServerConfig &config, const char *address) {
        return std::any_of(config.allowedNetworks.begin(), config.allowedNetworks.end(),
                           [&](const Subnet &s) { return QHostAddress(QLatin1String(address)).isInSubnet(s); });
    };
    QVERIFY(allows(byDefault.config, "127.0.0.1"));
    QVERIFY(allows(byDefault.config, "192.168.10.20"));
    QVERIFY(!allows(byDefault.config, "8.8.8.8"));

    const ConfigLoad everyone = loadServerConfig({QStringLiteral("qx_middleware"), QStringLiteral("--allowed-networks"), QStringLiteral("*")});
    QVERIFY(everyone.ok);
    // '*' is stored as an empty list, not as a catch-all subnet, so it is checked directly rather
    // than through the helper, which would answer false.
    QVERIFY(everyone.config.allowedNetworks.isEmpty());
}

// QTEST_APPLESS_MAIN runs the slots without constructing any application object.
QTEST_APPLESS_MAIN(TestServerConfig)
#include "test_server_config.moc"
