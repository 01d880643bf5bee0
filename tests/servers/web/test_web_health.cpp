// /healthz, which balancers and monitoring ask without a session.
#include "live_web_server.h"

#include <QtTest>

class TestWebHealth : public QObject {
    Q_OBJECT

private slots:
    void answersOkWithoutASessionWhileTheDatabaseAnswers()
    {
        std::unique_ptr<LiveWebServer> web;
        QX_START_LIVE_WEB_SERVER(web);
        // An empty token sends the request with no session. The test therefore shows /healthz
        // answers 200 with body "ok" without a login, while the seeded database is up.
        web->setSessionToken({});
        const LiveWebServer::Answer answer = web->get("/healthz");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestWebHealth)
#include "test_web_health.moc"
