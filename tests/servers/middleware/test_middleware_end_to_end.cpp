// The programs' own request channel and envelopes against the real server.
#include "core/envelopes.h"
#include "core/message_box.h"
#include "core/program_context.h"
#include "live_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Five stores sorted by id; at page size 2 they come as S1 S2, S3 S4, then S5.
const QString kStoresSql = QStringLiteral("SELECT COMID, COMNAME FROM C_COMPANY ORDER BY COMID");

} // namespace

class TestMiddlewareEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectsOnePage();
    void selectsEveryPageInOrder();
    void executesAndReportsErrors();
    void pingIsAnswered();

private:
    QTemporaryDir m_home;
    RecordingPresenter m_boxes;
    qx::ProgramContext m_context{qx::ProgramPaths{}};
    std::unique_ptr<LiveMiddleware> m_live;
};

// Runs once: logs go under the temporary home, and message boxes go to m_boxes.
void TestMiddlewareEndToEnd::initTestCase()
{
    logInto(m_home.path());
    qx::setMessagePresenter(&m_boxes);
}

// Each test gets a fresh middleware with stores S1 to S5 inserted, then a client context attached
// to it and connected.
void TestMiddlewareEndToEnd::init()
{
    LiveMiddleware::Options options;
    options.pageSize = 2;
    // The transport's own cases, not the programs' statements.
    options.probes = {kStoresSql, QStringLiteral("UPDATE C_COMPANY SET COMNAME=N'x' WHERE COMID='S3'"),
                      QStringLiteral("SELECT COMNAME FROM C_COMPANY WHERE COMID='S3'"),
                      QStringLiteral("UPDATE NO_SUCH_TABLE SET A=1")};
    QX_START_LIVE_MIDDLEWARE(m_live, options);
    for (int i = 1; i <= 5; ++i) {
        QString error;
        // The names carry Hangul, & and angle brackets, so the answers' escaping is exercised.
        QVERIFY2(m_live->insert(QStringLiteral("C_COMPANY"),
                                {{QStringLiteral("COMID"), QStringLiteral("S%1").arg(i)},
                                 {QStringLiteral("COMNAME"), QStringLiteral("가맹점 %1호 & <본점>").arg(i)}},
                                &error),
                 qPrintable(error));
    }
    m_live->attachClient(m_context);
    QVERIFY(m_context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS));
}

void TestMiddlewareEndToEnd::cleanup()
{
    // Drops the live middleware so that the next init starts a new one.
    m_live.reset();
}

void TestMiddlewareEndToEnd::selectsOnePage()
{
    const qx::AnswerRecords answer = qx::readAnswer({m_context.requests.select(kStoresSql)});
    QVERIFY2(answer.ok(), qPrintable(answer.cause()));
    // select brings one page with all five rows despite the page size of 2; only selectPages
    // splits them.
    QCOMPARE(answer.valueOr({}).size(), 5);
    QCOMPARE(answer.valueOr({}).first(), (QStringList{"S1", "가맹점 1호 & <본점>"}));
}

void TestMiddlewareEndToEnd::selectsEveryPageInOrder()
{
    const QStringList pages = m_context.requests.selectPages(kStoresSql, qx::TIMEOUT_BOARD_MS);
    // Five rows at two a page make three pages.
    QCOMPARE(pages.size(), 3);
    const qx::AnswerRecords answer = qx::readAnswer(pages);
    QVERIFY2(answer.ok(), qPrintable(answer.cause()));
    QStringList ids;
    for (const QStringList &record : answer.valueOr({}))
        ids << record.first();
    QCOMPARE(ids, (QStringList{"S1", "S2", "S3", "S4", "S5"}));
}

void TestMiddlewareEndToEnd::executesAndReportsErrors()
{
    // The literal holds &amp;, ]]> and doubled quotes; the stored name must come back with the
    // quotes undoubled and the rest exactly as typed.
    const QString page = m_context.requests.execute(
        QStringLiteral("UPDATE C_COMPANY SET COMNAME=N'김밥 &amp; 떡볶이 ]]> ''<b>''' WHERE COMID='S3'"), qx::KEY_ORDER_CHANGE);
    QCOMPARE(qx::GetXmlErrorCode(page), QStringLiteral("0000"));
    QCOMPARE(qx::GetXmlClientKey(page), qx::KEY_ORDER_CHANGE);
    // Only S3 matched, so one row was changed.
    QCOMPARE(qx::GetXmlRecordCount(page), 1);

    const qx::AnswerRecords changed = qx::readAnswer({m_context.requests.select(QStringLiteral("SELECT COMNAME FROM C_COMPANY WHERE COMID='S3'"))});
    QCOMPARE(changed.valueOr({}), QList<QStringList>{{QStringLiteral("김밥 &amp; 떡볶이 ]]> '<b>'")}});

    const QString failed = m_context.requests.execute(QStringLiteral("UPDATE NO_SUCH_TABLE SET A=1"), qx::KEY_ORDER_CHANGE);
    QVERIFY(!failed.isEmpty());
    // Any code not starting with 0000 is a failure, and the channel keeps its session after it.
    QVERIFY(!qx::GetXmlErrorCode(failed).startsWith(QLatin1String("0000")));
    QVERIFY(m_context.channel.Sessioned());
}

void TestMiddlewareEndToEnd::pingIsAnswered()
{
    QStringList answer;
    // A bare 9999 is the ping, and the answer is the same four characters.
    QVERIFY(m_context.channel.SendSock(QStringLiteral("9999"), answer, qx::TIMEOUT_DEFAULT_MS));
    QCOMPARE(answer, QStringList{QStringLiteral("9999")});
    QVERIFY(m_context.channel.Sessioned());
}

QTEST_GUILESS_MAIN(TestMiddlewareEndToEnd)
#include "test_middleware_end_to_end.moc"
