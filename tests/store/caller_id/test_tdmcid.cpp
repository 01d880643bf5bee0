// The relay line client against the relay simulator: lines, a relay
// restart, and the growing wait while the relay is away.
#include "cid_relay.h"

#include "store/caller_id/tdmcid.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace qx::store;
using qx::tools::CallerIdRelay;

class TestTdmcid : public QObject {
    Q_OBJECT
private slots:
    void linesAreEventsAndARestartIsSurvived()
    {
        auto relay = std::make_unique<CallerIdRelay>();
        QVERIFY(relay->listen(0));
        const quint16 port = relay->port();
        TDMCID client(QStringLiteral("127.0.0.1"), port);
        QSignalSpy lines(&client, &TDMCID::lineReceived);
        client.DataModuleCreate();
        QTRY_COMPARE(relay->storeCount(), 1);

        QCOMPARE(relay->ring(QStringLiteral("0212345678-01098765432")), 1);
        relay->ring(QStringLiteral("01011112222"));
        QTRY_COMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("0212345678-01098765432"));
        QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("01011112222"));

        // The relay goes away: the client waits, then tries again.
        relay.reset();
        QTRY_VERIFY(client.retryTimer().isActive());
        QVERIFY(!client.isConnected());
        relay = std::make_unique<CallerIdRelay>();
        QVERIFY(relay->listen(port));
        client.tick(); // the retry timer's turn, without waiting for it
        QTRY_COMPARE(relay->storeCount(), 1);
        QCOMPARE(client.retryDelayMs(), TDMCID::FirstRetryMs);
        relay->ring(QStringLiteral("01033334444"));
        QTRY_COMPARE(lines.size(), 3);
        QCOMPARE(lines.at(2).at(0).toString(), QStringLiteral("01033334444"));
    }

    void waitDoublesWhileTheRelayIsAway()
    {
        // A port nobody listens on: take one and free it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        TDMCID client(QStringLiteral("127.0.0.1"), port);
        client.DataModuleCreate();
        QList<int> waits;
        for (int attempt = 0; attempt < 8; ++attempt) {
            QTRY_VERIFY(client.retryTimer().isActive());
            waits << client.retryTimer().interval();
            client.tick();
        }
        QCOMPARE(waits, (QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    }
};

QTEST_GUILESS_MAIN(TestTdmcid)
#include "test_tdmcid.moc"
