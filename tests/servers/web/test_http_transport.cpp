// The web server's HTTP side with handlers of the test's own: a full pool,
// kept-alive connections, a peer that stops reading, requests that are no
// HTTP, and stopping with an answer in flight.
#include "http_peer.h"
#include "servers/web/http_transport.h"

#include <QMutex>
#include <QSemaphore>
#include <QtTest>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using qx::web::HttpAnswer;
using qx::web::HttpRequest;
using qx::web::Reply;
using qx::web::WebConfig;

namespace {

// A transport on an ephemeral loopback port. Its handler answers the
// method, path and field "a"; "/hold" waits until release(), "/big"
// answers 32 MiB and "/throw" throws.
class ServedTransport {
public:
    explicit ServedTransport(const std::function<void(WebConfig &)> &tweak = {})
    {
        // The defaults apply first and tweak overrides them, so each test sets only the limit it
        // exercises.
        WebConfig config;
        // Port 0 makes the system pick a free port; port() reports the one actually bound.
        config.port = 0;
        config.threads = 2;
        config.requestDeadlineMs = 1000;
        config.requestTimeoutMs = 1000;
        if (tweak)
            tweak(config);
        // Both callbacks capture this and may run on transport threads, which is why m_log is only
        // touched under m_logMutex.
        m_transport = std::make_unique<qx::web::HttpTransport>(
            config, [this](const HttpRequest &request) { return handle(request); },
            [this](const QString &line) {
                QMutexLocker lock(&m_logMutex);
                m_log << line;
            });
        // On failure listen fills m_error, which QX_VERIFY_LISTENING prints.
        m_listening = m_transport->listen(&m_error);
    }
    ~ServedTransport()
    {
        // Release comes first because stop waits for the answer in flight, as the last test shows,
        // so a handler still held in "/hold" would stall the destructor.
        release();
        m_transport->stop();
    }

    bool listening() const { return m_listening; }
    QString error() const { return m_error; }
    quint16 port() const { return m_transport->port(); }
    qx::web::HttpTransport &transport() { return *m_transport; }

    // Whether a "/hold" request reached a worker within `timeout`.
    bool holding(std::chrono::milliseconds timeout) { return m_entered.tryAcquire(1, int(timeout.count())); }
    void release()
    {
        // exchange lets release be called many times, since a second set_value on the promise
        // would throw std::future_error.
        if (!m_released.exchange(true))
            m_release.set_value();
    }
    QStringList log() const
    {
        QMutexLocker lock(&m_logMutex);
        return m_log;
    }

private:
    HttpAnswer handle(const HttpRequest &request)
    {
        // m_entered tells the test that a worker is inside the handler; m_gate is a shared_future,
        // so any number of held handlers wait on the same release.
        if (request.path == QLatin1String("/hold")) {
            m_entered.release();
            m_gate.wait();
        } else if (request.path == QLatin1String("/big")) {
            // 32 MiB is far more than socket buffers take, so a peer that never reads leaves this
            // write stuck until the write time-out.
            return {Reply{200, "application/octet-stream", QByteArray(32 * 1024 * 1024, 'x'), {}, {}}};
        } else if (request.path == QLatin1String("/throw")) {
            throw std::runtime_error("handler failed");
        }
        // The body echoes the method, the path and field a; for example, GET /page?a=2 answers
        // "GET /page 2".
        return {Reply::text(200, QString::fromLatin1(request.method) + u' ' + request.path + u' '
                                     + request.params.value(QStringLiteral("a")))};
    }

    std::unique_ptr<qx::web::HttpTransport> m_transport;
    bool m_listening = false;
    QString m_error;
    QSemaphore m_entered;
    std::promise<void> m_release;
    // Members are initialised in declaration order, so m_release must stay declared before m_gate,
    // which takes its future.
    std::shared_future<void> m_gate = m_release.get_future().share();
    std::atomic_bool m_released = false;
    mutable QMutex m_logMutex;
    QStringList m_log;
};

#define QX_VERIFY_LISTENING(served) QVERIFY2((served).listening(), qPrintable((served).error()))

} // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT

private slots:
    // One worker, busy, and one request waiting: the next callers, from any
    // address, are answered 503 at once instead of waiting for accept.
    void aFullPoolAnswers503AtOnce()
    {
        ServedTransport served([](WebConfig &config) {
            // One worker and one queued request fill the pool, so a third caller cannot be taken
            // in.
            config.threads = 1;
            config.maxQueuedRequests = 1;
        });
        QX_VERIFY_LISTENING(served);
        HttpPeer busy(served.port());
        QVERIFY(busy.sendGet("/hold"));
        QVERIFY(served.holding(2s));
        HttpPeer waiting(served.port());
        QVERIFY(waiting.sendGet("/hold"));
        // The pause gives the transport time to read and queue the second request before the
        // probes arrive.
        std::this_thread::sleep_for(200ms); // read and queued

        // Two source addresses show that the 503 comes from the full pool and not from a limit per
        // address.
        for (const char *source : {"127.0.0.1", "127.0.0.2"}) {
            HttpPeer turnedAway(served.port(), source);
            QElapsedTimer answered;
            answered.start();
            QVERIFY(turnedAway.sendGet("/quick"));
            const HttpPeer::Answer answer = turnedAway.read(2s);
            QCOMPARE(answer.status, 503);
            QVERIFY2(answered.elapsed() < 1000, qPrintable(QString::number(answered.elapsed())));
            QVERIFY(answer.closes());
            QVERIFY(turnedAway.closedWithin(1s));
        }

        // After the release both held requests are answered, and a new caller is served, so the
        // refusals left nothing stuck.
        served.release();
        QCOMPARE(busy.read(2s).status, 200);
        QCOMPARE(waiting.read(2s).status, 200);
        HttpPeer later(served.port());
        QVERIFY(later.sendGet("/quick"));
        QCOMPARE(later.read(2s).status, 200);
    }

    void keepAliveCarriesABoundedNumberOfRequests()
    {
        ServedTransport served([](WebConfig &config) { config.keepAliveRequests = 3; });
        QX_VERIFY_LISTENING(served);
        HttpPeer peer(served.port());
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(peer.sendGet("/page?a=" + std::to_string(i)));
            const HttpPeer::Answer answer = peer.read(2s);
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.body, "GET /page " + QByteArray::number(i));
            // Only the third answer announces the close, because keepAliveRequests is 3.
            QCOMPARE(answer.closes(), i == 3);
        }
        QVERIFY(peer.closedWithin(1s));
    }

    // The idle time bounds the wait for the next request, not the request.
    void anIdleKeptConnectionIsClosed()
    {
        ServedTransport served([](WebConfig &config) {
            config.keepAliveIdleMs = 300;
            // The deadline of 3000 ms is far beyond the idle time of 300 ms, so a close near 300
            // ms can only come from the idle timer, and the log must name no deadline.
            config.requestDeadlineMs = 3000;
        });
        QX_VERIFY_LISTENING(served);
        HttpPeer peer(served.port());
        QVERIFY(peer.sendGet("/page"));
        QCOMPARE(peer.read(2s).status, 200);
        qint64 closedAfter = -1;
        QVERIFY(peer.closedWithin(3s, &closedAfter));
        // The window from 250 to 2000 ms allows for scheduling slack but stays below the 3000 ms
        // deadline.
        QVERIFY2(closedAfter >= 250 && closedAfter < 2000, qPrintable(QString::number(closedAfter)));
        QVERIFY(served.log().filter(QStringLiteral("deadline")).isEmpty());
    }

    // A peer that takes nothing of a large answer is cut after the write
    // time-out and gives its address's place back; the others are answered
    // meanwhile.
    void aPeerThatStopsReadingIsCut()
    {
        ServedTransport served([](WebConfig &config) {
            config.requestTimeoutMs = 1500;
            config.maxConnectionsPerAddress = 1;
        });
        QX_VERIFY_LISTENING(served);
        HttpPeer stalled(served.port(), "127.0.0.3");
        QVERIFY(stalled.sendGet("/big"));

        // This peer comes from the default address and is answered within a second while the large
        // write is still stuck.
        HttpPeer other(served.port());
        QElapsedTimer answered;
        answered.start();
        QVERIFY(other.sendGet("/page"));
        QCOMPARE(other.read(2s).status, 200);
        QVERIFY2(answered.elapsed() < 1000, qPrintable(QString::number(answered.elapsed())));

        QVERIFY(answeredWithin(served.port(), "127.0.0.3", "/page", 5s));
        // QTRY_COMPARE polls because the line for /big is logged only once the cut is done; it
        // keeps status 200 but says the answer was not delivered.
        QTRY_COMPARE(served.log().filter(QStringLiteral("127.0.0.3 GET /big 200")).size(), 1);
        QVERIFY(served.log().filter(QStringLiteral("127.0.0.3 GET /big 200")).constFirst().contains(QLatin1String("not delivered")));
    }

    void requestsThatAreNoHttpAreAnsweredOrDropped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("closeAfterSending");
        QTest::addColumn<int>("status"); // -1: closed without an answer

        // Content-Length 70000 is over the 64 KiB limit, so the 413 comes from the header alone
        // while only "a=1" of the body was sent.
        QTest::newRow("form over 64 KiB")
            << QByteArray("POST /form HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 70000\r\n\r\na=1")
            << false << 413;
        // The 9000-byte header line alone pushes the head past 8 KiB.
        QTest::newRow("head over 8 KiB") << "GET /page HTTP/1.1\r\nHost: h\r\nX-Long: " + QByteArray(9000, 'a') + "\r\n\r\n"
                                         << false << 431;
        QTest::newRow("no request line") << QByteArray("HELLO\r\n\r\n") << false << 400;
        QTest::newRow("closed in the request line") << QByteArray("GET /pa") << true << -1;
        QTest::newRow("closed in the body")
            << QByteArray("POST /form HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\na=") << true << -1;
        QTest::newRow("handler throws") << QByteArray("GET /throw HTTP/1.1\r\nHost: h\r\n\r\n") << false << 500;
    }
    void requestsThatAreNoHttpAreAnsweredOrDropped()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, closeAfterSending);
        QFETCH(int, status);
        ServedTransport served;
        QX_VERIFY_LISTENING(served);
        {
            HttpPeer peer(served.port());
            QVERIFY(peer.send(request.toStdString()));
            // shutdownSending half-closes the socket, so the server sees the request end early
            // while the peer can still read.
            if (closeAfterSending)
                peer.shutdownSending();
            QCOMPARE(peer.read(2s).status, status);
        }
        // Nothing is logged for a peer that left without a request.
        if (status == -1)
            QVERIFY(served.log().isEmpty());
        else
            QTRY_COMPARE(served.log().size(), 1);
        // A new peer is still served after each bad request, so none of them broke the transport.
        HttpPeer next(served.port());
        QVERIFY(next.sendGet("/page"));
        QCOMPARE(next.read(2s).status, 200);
    }

    void stoppingLetsTheAnswerInFlightGoOut()
    {
        ServedTransport served;
        QX_VERIFY_LISTENING(served);
        HttpPeer peer(served.port());
        QVERIFY(peer.sendGet("/hold"));
        QVERIFY(served.holding(2s));
        // stop runs on another thread because it blocks until the held answer has gone out.
        auto stopping = std::async(std::launch::async, [&] { served.transport().stop(); });
        std::this_thread::sleep_for(100ms);
        // After 100 ms with the handler still held, stop must still be waiting.
        QVERIFY(stopping.wait_for(0ms) == std::future_status::timeout);
        served.release();
        const HttpPeer::Answer answer = peer.read(2s);
        QCOMPARE(answer.status, 200);
        // The answer sent while stopping announces the close.
        QVERIFY(answer.closes());
        QCOMPARE(stopping.wait_for(2s), std::future_status::ready);
        // Once stop has returned, no new connection is accepted.
        QVERIFY(!HttpPeer(served.port()).connected());
    }
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "test_http_transport.moc"
