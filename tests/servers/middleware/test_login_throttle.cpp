/*
 * Checks LoginThrottle's waits under fixed settings. Failures are counted per login and per peer
 * address, and each count is free up to its own limit; past it, the wait starts at one second,
 * doubles with each further failure and stops at eight seconds. A wait runs from the last failure,
 * counts are forgotten after a quiet spell, and a success clears only the login's count. Times are
 * plain millisecond numbers passed in, so no clock is read.
 */
#include "servers/middleware/login_throttle.h"

#include <QTest>

using namespace qx::mw;

namespace {

const QString kPeer = QStringLiteral("192.0.2.7");
const QString kLogin = QStringLiteral("0:demo01");

// With these numbers, login failures four to seven wait 1000, 2000, 4000 and 8000 ms, and the
// peer's sixth and seventh wait 1000 and 2000.
LoginBackoff backoff()
{
    LoginBackoff settings;
    settings.freeFailuresPerLogin = 3;
    settings.freeFailuresPerPeer = 5;
    settings.firstDelayMs = 1000;
    settings.maxDelayMs = 8000;
    settings.memoryMs = 600000;
    return settings;
}

} // namespace

class TestLoginThrottle : public QObject {
    Q_OBJECT
private slots:
    void delayGrowsPastTheFreeFailures_data();
    void delayGrowsPastTheFreeFailures();
    void delayRunsFromTheLastFailure();
    void quietSpellForgets();
    void rightPasswordClearsItsIdOnly();
};

void TestLoginThrottle::delayGrowsPastTheFreeFailures_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("loginWait");
    QTest::addColumn<qint64>("peerWait");
    QTest::newRow("none") << 0 << qint64(0) << qint64(0);
    QTest::newRow("within the free ones") << 3 << qint64(0) << qint64(0);
    QTest::newRow("first past them") << 4 << qint64(1000) << qint64(0);
    QTest::newRow("doubled") << 5 << qint64(2000) << qint64(0);
    QTest::newRow("the address's first") << 6 << qint64(4000) << qint64(1000);
    QTest::newRow("capped") << 7 << qint64(8000) << qint64(2000);
    // Forty failures are far past the cap for both counts.
    QTest::newRow("stays capped") << 40 << qint64(8000) << qint64(8000);
}

void TestLoginThrottle::delayGrowsPastTheFreeFailures()
{
    QFETCH(int, failures);
    QFETCH(qint64, loginWait);
    QFETCH(qint64, peerWait);
    LoginThrottle throttle(backoff());
    // All failures share one instant, so each wait is the full delay.
    const qint64 now = 1000000;
    for (int i = 0; i < failures; ++i)
        throttle.failed(kPeer, kLogin, now);
    QCOMPARE(throttle.loginWait(kLogin, now), loginWait);
    QCOMPARE(throttle.peerWait(kPeer, now), peerWait);
    // Another login and another address keep no count of their own.
    QCOMPARE(throttle.loginWait(QStringLiteral("0:demo02"), now), qint64(0));
    QCOMPARE(throttle.peerWait(QStringLiteral("192.0.2.8"), now), qint64(0));
}

void TestLoginThrottle::delayRunsFromTheLastFailure()
{
    LoginThrottle throttle(backoff());
    for (int i = 0; i < 4; ++i)
        throttle.failed(kPeer, kLogin, 1000);
    // Four failures at 1000 give a 1000 ms delay, ready at 2000, so 600 ms are left at 1400.
    QCOMPARE(throttle.loginWait(kLogin, 1400), qint64(600));
    QCOMPARE(throttle.loginWait(kLogin, 2000), qint64(0));
    throttle.failed(kPeer, kLogin, 2000);
    // The fifth failure doubles the delay to 2000, counted from that failure.
    QCOMPARE(throttle.loginWait(kLogin, 2000), qint64(2000));
}

void TestLoginThrottle::quietSpellForgets()
{
    LoginThrottle throttle(backoff());
    for (int i = 0; i < 10; ++i)
        throttle.failed(kPeer, kLogin, 1000);
    // One millisecond past memoryMs after the last failure.
    const qint64 later = 1000 + backoff().memoryMs + 1;
    QCOMPARE(throttle.loginWait(kLogin, later), qint64(0));
    QCOMPARE(throttle.peerWait(kPeer, later), qint64(0));
    // The next failure counts from one again.
    throttle.failed(kPeer, kLogin, later);
    // A single failure is inside the three free ones, so there is no wait.
    QCOMPARE(throttle.loginWait(kLogin, later), qint64(0));
}

// A desk that finds its password clears its ID; the address keeps its count,
// or one account of the guesser's own would clear its guesses.
void TestLoginThrottle::rightPasswordClearsItsIdOnly()
{
    LoginThrottle throttle(backoff());
    for (int i = 0; i < 7; ++i)
        throttle.failed(kPeer, kLogin, 1000);
    // Only the login is passed, so the peer's count cannot be touched.
    throttle.succeeded(kLogin);
    QCOMPARE(throttle.loginWait(kLogin, 1000), qint64(0));
    // Seven peer failures are two past its five free ones: 2000 ms.
    QCOMPARE(throttle.peerWait(kPeer, 1000), qint64(2000));
}

QTEST_GUILESS_MAIN(TestLoginThrottle)
#include "test_login_throttle.moc"
