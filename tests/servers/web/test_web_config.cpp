// Command-line settings of the web server.
#include "servers/web/web_config.h"

#include <QtTest>

using qx::web::loadWebConfig;

class TestWebConfig : public QObject {
    Q_OBJECT

private slots:
    void defaultsServeLoopbackOnTheProgramsPort()
    {
        const auto load = loadWebConfig({QStringLiteral("qx_web")});
        QVERIFY(load.ok);
        QCOMPARE(load.config.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(load.config.port, quint16(9090));
        QCOMPARE(load.config.database.backend, qx::db::Backend::Sqlite);
        QCOMPARE(load.config.geoApiKey, QStringLiteral("demo"));
    }

    void backendsAreChosen()
    {
        const auto sqlite = loadWebConfig({QStringLiteral("qx_web"), QStringLiteral("--sqlite"), QStringLiteral("/tmp/a.db")});
        QVERIFY(sqlite.ok);
        QCOMPARE(sqlite.config.database.sqlitePath, QStringLiteral("/tmp/a.db"));
        const auto pg = loadWebConfig({QStringLiteral("qx_web"), QStringLiteral("--pg"), QStringLiteral("host=h dbname=qx")});
        QVERIFY(pg.ok);
        QCOMPARE(pg.config.database.backend, qx::db::Backend::Postgres);
        QCOMPARE(pg.config.database.pgConnInfo, QStringLiteral("host=h dbname=qx"));
    }

    void badSettingsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port beyond 65535") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("http")};
        QTest::newRow("two backends") << QStringList{QStringLiteral("--sqlite"), QStringLiteral("a.db"),
                                                      QStringLiteral("--pg"), QStringLiteral("host=h")};
        QTest::newRow("empty geocoding key") << QStringList{QStringLiteral("--geo-apikey"), QString()};
        QTest::newRow("no threads") << QStringList{QStringLiteral("--threads"), QStringLiteral("0")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")};
    }
    void badSettingsAreRefused()
    {
        QFETCH(QStringList, arguments);
        const auto load = loadWebConfig(QStringList{QStringLiteral("qx_web")} + arguments);
        QVERIFY(!load.ok);
        QVERIFY(!load.message.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWebConfig)
#include "test_web_config.moc"
