/*
 * Runs the request channel Tdm against a FakeMiddleware server on the loopback address and checks
 * framing, port choice, paging, idle pings and the handling of a lost connection. Each test builds
 * a server from a function that maps a request body to a Reply of frames and close flags. It
 * connects a Tdm to that server and calls SendSock, which fills a list with one string per page.
 * Boxes and notices go to a RecordingPresenter installed once. The run log is written into a
 * temporary directory and deleted before every test.
 */
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "fake_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using Reply = FakeMiddleware::Reply;

namespace {

// Wraps each body in a frame, in order, forming the whole reply to one request.
Reply pages(const QList<QByteArray> &bodies)
{
    Reply reply;
    for (const QByteArray &body : bodies)
        reply.frames << FakeMiddleware::frame(body);
    return reply;
}

// Answers the ping body 9999 with the same body. Any other request gets a single empty page whose
// HasMore is N, so the request ends after one page.
Reply echoPing(const QByteArray &body)
{
    return pages({body == "9999" ? QByteArray("9999") : FakeMiddleware::page("Count=\"0\" CurPage=\"1/1\" HasMore=\"N\"")});
}

} // namespace

class TestRequestChannel : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    RecordingPresenter m_boxes;

    // Points the channel at the server's local port and opens the connection within the standard
    // connect timeout.
    void connectTo(qx::Tdm &dm, const FakeMiddleware &server)
    {
        dm.setServer(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        QVERIFY(dm.SockConnect(qx::TIMEOUT_CONNECT_MS));
    }

private slots:
    void initTestCase()
    {
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
    }
    // Clears only the recorded boxes and the log file; notices recorded by earlier tests stay.
    void init()
    {
        m_boxes.shown.clear();
        QFile::remove(qx::logFile());
    }

    // Ten Hangul syllables take three UTF-8 bytes each, so the six-digit field reads 000030, not
    // 000010. The frame is 14 header bytes, 30 body bytes and a closing ETX, 45 in all. For the
    // body 9999, the four characters after the first byte are 9999 where the other frame has 0000.
    void frameCountsUtf8BytesOfTheBody()
    {
        const QByteArray frame = qx::encodeFrame(QStringLiteral("가나다라마바사아자차"));
        QCOMPARE(frame.left(14), QByteArray("\x01" "0000\x00\x01" "000030\x02", 14));
        QCOMPARE(frame.size(), 14 + 30 + 1);
        QVERIFY(frame.endsWith('\x03'));
        QCOMPARE(qx::encodeFrame(QStringLiteral("9999")), QByteArray("\x01" "9999\x00\x01" "000004\x02" "9999\x03", 19));
    }

    // A draw picks a port by its remainder modulo 8: 999 leaves 7 and gives 19984, and 8 wraps
    // back to 19991.
    void portDrawTable_data()
    {
        QTest::addColumn<int>("draw");
        QTest::addColumn<QString>("port");
        const char *ports[] = {"19991", "19992", "19993", "19994", "19981", "19982", "19983", "19984"};
        for (int draw : {0, 1, 2, 3, 4, 5, 6, 7, 999, 8})
            QTest::addRow("%d", draw) << draw << QString::fromLatin1(ports[draw % 8]);
    }
    void portDrawTable()
    {
        QFETCH(int, draw);
        QFETCH(QString, port);
        QCOMPARE(qx::serverPortForDraw(draw), port);
    }

    // Two generators with the same seed give the same port, and that port is one of the eight in
    // the table.
    void seededDrawPicksOneOfTheEightPorts()
    {
        QRandomGenerator a(42), b(42);
        const QString port = qx::pickServerPort(a);
        QCOMPARE(qx::pickServerPort(b), port);
        QVERIFY(QStringList({"19991", "19992", "19993", "19994", "19981", "19982", "19983", "19984"}).contains(port));
    }

    // A page is followed by another only when it has three or four attributes and HasMore is Y.
    // Two or five attributes, HasMore n, text that is not XML, or no Data element end the answer
    // after that page. Each received string is the page body exactly as sent.
    void pagingAttributesDecideWhenTheAnswerEnds_data()
    {
        QTest::addColumn<QList<QByteArray>>("answer");
        QTest::addColumn<int>("expectedPages");
        const QByteArray last = FakeMiddleware::page("Count=\"1\" CurPage=\"2/2\" HasMore=\"N\"", {"b"});
        QTest::newRow("two pages in order")
            << QList<QByteArray>{FakeMiddleware::page("Count=\"1\" CurPage=\"1/2\" HasMore=\"Y\"", {"a"}), last} << 2;
        QTest::newRow("two attributes is one page")
            << QList<QByteArray>{FakeMiddleware::page("Count=\"1\" HasMore=\"Y\"", {"a"}), last} << 1;
        QTest::newRow("five attributes is one page")
            << QList<QByteArray>{FakeMiddleware::page("Count=\"1\" CurPage=\"1\" HasMore=\"Y\" A=\"1\" B=\"2\"", {"a"}), last} << 1;
        QTest::newRow("lower-case n ends")
            << QList<QByteArray>{FakeMiddleware::page("Count=\"1\" CurPage=\"1/2\" HasMore=\"n\"", {"a"}), last} << 1;
        QTest::newRow("four attributes page on")
            << QList<QByteArray>{FakeMiddleware::page("Count=\"1\" CurPage=\"1\" HasMore=\"Y\" X=\"\"", {"a"}), last} << 2;
        QTest::newRow("not XML ends the answer")
            << QList<QByteArray>{QByteArray("<zemk><broken"), last} << 1;
        QTest::newRow("no Data element is one page")
            << QList<QByteArray>{QByteArray("<zemk><Service/></zemk>"), last} << 1;
    }
    void pagingAttributesDecideWhenTheAnswerEnds()
    {
        QFETCH(QList<QByteArray>, answer);
        QFETCH(int, expectedPages);
        FakeMiddleware server([&](const QByteArray &) { return pages(answer); });
        qx::Tdm dm;
        dm.pagePauseMs = 0;
        connectTo(dm, server);
        QStringList received;
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 2000));
        QCOMPARE(received.size(), expectedPages);
        for (int i = 0; i < expectedPages; ++i)
            QCOMPARE(received[i], QString::fromUtf8(answer[i]));
    }

    // CurPage 1/2 is reported as 1 and HasMore y as Y, so the signal carries the page number
    // before the slash and an upper-case flag.
    void pageNotificationCarriesPageNumberAndFlag()
    {
        FakeMiddleware server([](const QByteArray &) {
            return pages({FakeMiddleware::page("Count=\"1\" CurPage=\"1/2\" HasMore=\"y\""),
                          FakeMiddleware::page("Count=\"1\" CurPage=\"2/2\" HasMore=\"N\"")});
        });
        qx::Tdm dm;
        connectTo(dm, server);
        QStringList seen;
        connect(&dm, &qx::Tdm::pageReceived, this,
                [&](const QString &now, const QString &final) { seen << now + QLatin1Char(':') + final; });
        QStringList received;
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 2000));
        QCOMPARE(seen, QStringList({"1:Y", "2:N"}));
    }

    // A SendSock started from the page signal while the first is still running returns false and
    // leaves one empty string in the list. The server receives only the first request.
    void busyChannelRefusesReentryWithOneEmptyEntry()
    {
        FakeMiddleware server(echoPing);
        qx::Tdm dm;
        connectTo(dm, server);
        QStringList nested{QStringLiteral("stale")};
        bool nestedResult = true;
        connect(&dm, &qx::Tdm::pageReceived, this, [&](const QString &, const QString &) {
            nested.clear();
            nestedResult = dm.SendSock(QStringLiteral("<nested/>"), nested, 2000);
        });
        QStringList received;
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 2000));
        QVERIFY(!nestedResult);
        QCOMPARE(nested, QStringList{QString()});
        QCOMPARE(server.bodies().size(), 1);
    }

    // Idle ticks are counted, and a request restarts the count. After 60 ticks a request postpones
    // the ping, 90 more ticks send nothing, and the 91st sends the body 9999. The ping restarts
    // the count as well, since 90 further ticks send no second one.
    void pingAfterNinetyOneIdleTicks()
    {
        FakeMiddleware server(echoPing);
        qx::Tdm dm;
        connectTo(dm, server);
        QStringList received;
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 2000));

        auto pingCount = [&] { return server.codes().count("9999"); };
        for (int tick = 1; tick <= 60; ++tick)
            dm.tick();
        QVERIFY(dm.SendSock(QStringLiteral("<q2/>"), received, 2000)); // postpones the ping
        for (int tick = 1; tick <= 90; ++tick)
            dm.tick();
        QCOMPARE(pingCount(), 0);
        dm.tick();
        QCOMPARE(pingCount(), 1);
        const QByteArray pingBody = server.bodies().last();
        QCOMPARE(pingBody, QByteArray("9999"));
        for (int tick = 1; tick <= 90; ++tick)
            dm.tick();
        QCOMPARE(pingCount(), 1);
    }

    // The header announces 100 body bytes, but fewer arrive before the server closes and stops
    // listening, so no reconnect can succeed. SendSock still returns true with one empty string.
    // It logs the socket error, shows no box and leaves ServerUnreachableNotice under
    // ConnectionTopic. It ends idle with a reconnect count of 0.
    void serverDroppingMidRequestReconnectsThenGivesUp()
    {
        FakeMiddleware server([](const QByteArray &) {
            Reply reply;
            reply.frames << QByteArray("\x01" "0000\x00\x01" "000100\x02<zemk>", 20); // cut short
            reply.closeAfter = true;
            reply.stopListening = true;
            return reply;
        });
        qx::Tdm dm;
        connectTo(dm, server);
        QStringList received;
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 2000));
        QCOMPARE(received, QStringList{QString()});
        QVERIFY(runLogText().contains(QStringLiteral(") socketErr:")));
        // No modal box (a board's timer may be the sender): one notice that stands.
        QVERIFY(m_boxes.shown.isEmpty());
        QCOMPARE(m_boxes.notices.value(qx::ConnectionTopic), qx::ServerUnreachableNotice);
        QCOMPARE(dm.reconnectCount(), 0);
        QVERIFY(!dm.Sessioned());
        QCOMPARE(dm.tag(), int(qx::Tdm::Idle));
    }

    // The frame never ends, so the 300 ms timeout ends the wait, well under two seconds; the
    // channel then logs a socket error and emits sessionDisconnected.
    void noEtxBeforeTheTimeoutIsASocketError()
    {
        FakeMiddleware server([](const QByteArray &) {
            Reply reply;
            reply.frames << QByteArray("\x01" "0000\x00\x01" "000010\x02<zemk", 19);
            return reply;
        });
        qx::Tdm dm;
        connectTo(dm, server);
        dm.FReConnectCheck = false; // only the time-out matters here
        bool disconnected = false;
        connect(&dm, &qx::Tdm::sessionDisconnected, this, [&](QObject *) { disconnected = true; });
        QStringList received;
        QElapsedTimer waited;
        waited.start();
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 300));
        QVERIFY(waited.elapsed() < 2000);
        QCOMPARE(received, QStringList{QString()});
        QVERIFY(disconnected);
        QVERIFY(runLogText().contains(QStringLiteral("socketErr:")));
    }

    // A request made while the link is down waits for the reconnect and goes.
    void sendingWhileDisconnectedReconnectsAndSends()
    {
        FakeMiddleware server(echoPing);
        qx::Tdm dm;
        dm.setServer(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        dm.FReConnectCheck = true;
        QStringList received;
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 2000));
        QCOMPARE(received.size(), 1);
        QVERIFY(!received.first().isEmpty());
        QVERIFY(dm.Sessioned());
        QCOMPARE(server.bodies().size(), 1);
    }

    // The server cuts an idle link (a restart): the channel takes it up again
    // at once, the next request is answered, and the notice of an earlier
    // outage goes away.
    void droppedLinkIsTakenUpBeforeTheNextRequest()
    {
        FakeMiddleware server(echoPing);
        qx::Tdm dm;
        connectTo(dm, server);
        // The outage notice is posted first so the test can see it removed once the link is back.
        qx::notice(qx::ConnectionTopic, qx::ServerUnreachableNotice);
        QTRY_COMPARE(server.connectionsAccepted(), 1); // the server holds the link it will drop
        server.dropConnections();
        // QTRY polls for up to three seconds until the channel, with no request made, opens a
        // second connection.
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionsAccepted(), 2, 3000);
        QVERIFY(dm.Sessioned());
        QStringList received;
        QVERIFY(dm.SendSock(QStringLiteral("<q/>"), received, 2000));
        QVERIFY(!received.value(0).isEmpty());
        QVERIFY(!m_boxes.notices.contains(qx::ConnectionTopic));
        QVERIFY(m_boxes.shown.isEmpty());
    }

    // Reconnect checking is on while connected, yet destroying the channel starts no new
    // connection: after 100 ms the server has still accepted only one.
    void destroyingTheModuleStartsNoReconnect()
    {
        FakeMiddleware server(echoPing);
        {
            qx::Tdm dm;
            connectTo(dm, server);
            QVERIFY(dm.FReConnectCheck);
        }
        QTest::qWait(100);
        QCOMPARE(server.connectionsAccepted(), 1);
        QVERIFY(m_boxes.shown.isEmpty());
    }

    // An explicit disconnect emits sessionDisconnected once with the channel as sender, clears the
    // reconnect flag so no reconnect follows, and leaves the channel unsessioned.
    void sockDisconnectNotifiesInsteadOfReconnecting()
    {
        FakeMiddleware server(echoPing);
        qx::Tdm dm;
        connectTo(dm, server);
        int notified = 0;
        connect(&dm, &qx::Tdm::sessionDisconnected, this, [&](QObject *sender) { notified += sender == &dm; });
        dm.SockDisconnect();
        QCOMPARE(notified, 1);
        QVERIFY(!dm.Sessioned());
        QVERIFY(!dm.FReConnectCheck);
    }

    // A million-byte body needs seven digits, more than the six-digit length field holds. SendSock
    // returns false, nothing reaches the server, the list holds one empty string and the session
    // stays up.
    void unframeableBodyIsNotSent()
    {
        FakeMiddleware server(echoPing);
        qx::Tdm dm;
        connectTo(dm, server);
        QStringList received;
        QVERIFY(!dm.SendSock(QString(1000000, QLatin1Char('x')), received, 2000));
        QCOMPARE(received, QStringList{QString()});
        QVERIFY(dm.Sessioned());
        QCOMPARE(server.bodies().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRequestChannel)
#include "test_request_channel.moc"
