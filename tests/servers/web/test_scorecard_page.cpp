// The agency's monthly scorecard over a fresh agency of its own: counts per
// rider and per store, cancellations by who cancelled, complaints, dispatch
// minutes, late arrivals, the chart and the CSV.
#include "live_web_server.h"

#include <QtTest>

class TestScorecardPage : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveWebServer> web;

    void exec(const QString &sql)
    {
        const auto r = web->run(sql);
        // QVERIFY2 returns only from this helper; the caller carries on, but the test is marked
        // failed and the message shows the SQL.
        QVERIFY2(r.ok, qPrintable(r.errorMessage + QLatin1Char('\n') + sql));
    }
    // An order of store sc_st in January 2026: state, rider, who cancelled,
    // dispatch and finish times, announced arrival, ORDER_SPEED.
    void order(int state, const QString &rider, const QString &cancelType, const QString &operate,
               const QString &finish, const QString &announced = QStringLiteral("NULL"), int speed = 0)
    {
        // The first arg fills %1, the five-string arg fills %2 to %6, and the last fills %7; rider
        // and cancel type are quoted here, while operate, finish and announced arrive as SQL
        // literals or NULL, and announced goes into ORDER_WAIT_TIME.
        exec(QStringLiteral("INSERT INTO ORDERS (STORE_ID, AGENCY_ID, WDATE, ORDER_STATE, RIDER_ID, CANCEL_CTYPE, "
                            "OPERATE_TIME, FINISH_TIME, ORDER_WAIT_TIME, ORDER_SPEED) VALUES ('sc_st', 'sc01', "
                            "'2026-01-15 12:00:00', %1, '%2', '%3', %4, %5, %6, %7)")
                 .arg(state)
                 .arg(rider, cancelType, operate, finish, announced)
                 .arg(speed));
    }

private slots:
    void initTestCase()
    {
        QX_START_LIVE_WEB_SERVER(web);
        exec(QStringLiteral("INSERT INTO C_ENTERPRISE (COMID, COMNAME, CTYPE) VALUES ('sc01', N'성과대리점', '3')"));
        // The store name holds a comma, so the CSV has to quote it in the store row.
        exec(QStringLiteral("INSERT INTO C_COMPANY (COMID, CATE, COMNAME) VALUES ('sc_st', 'sc01', N'성과, 김밥')"));
        exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_CATE, D_NAME) VALUES ('sc_r1', 'sc01', N'빠른기사')"));
        // The rider name holds tags: the CSV keeps them raw, and the page has to escape them.
        exec(QStringLiteral("INSERT INTO C_DRIVER (D_ID, D_CATE, D_NAME) VALUES ('sc_r2', 'sc01', N'<b>느린</b>')"));
        // This trip takes 20 minutes and finishes before the announced 12:30, so it is on time;
        // the next takes 30 minutes and finishes after 13:10, so it is late, giving sc_r1 a mean
        // of 25.0 and one late arrival.
        order(8, "sc_r1", "", "'2026-01-15 12:00:00'", "'2026-01-15 12:20:00'", "'2026-01-15 12:30:00'");
        order(8, "sc_r1", "", "'2026-01-15 13:00:00'", "'2026-01-15 13:30:00'", "'2026-01-15 13:10:00'");
        // This cancelled order counts in sc_r1's three orders and is the 1 in its sixth CSV field.
        order(9, "sc_r1", "2", "NULL", "'2026-01-15 13:40:00'");
        // This 40-minute trip has no announced time, but its ORDER_SPEED of 2 makes it count as
        // late.
        order(8, "sc_r2", "", "'2026-01-15 14:00:00'", "'2026-01-15 14:40:00'", "NULL", 2);
        // With no rider, this order counts only in the store row.
        order(9, "", "1", "NULL", "'2026-01-15 15:00:00'");
        exec(QStringLiteral("INSERT INTO RIDER_COMPLAINT (RIDER_ID, WDATE, MSG) VALUES ('sc_r2', '2026-01-20 10:00:00', N'늦음')"));
        // This February complaint falls outside the month, so sc_r2 shows one complaint.
        exec(QStringLiteral("INSERT INTO RIDER_COMPLAINT (RIDER_ID, WDATE, MSG) VALUES ('sc_r2', '2026-02-01 10:00:00', N'다음달')"));
        web->setSessionToken(LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("sc01")));
    }
    void cleanupTestCase() { web.reset(); }

    void csvCountsPerRiderAndStore()
    {
        const auto answer = web->get("/agency_scorecard.php?adm_id=sc01&month=2026-01&format=csv");
        QCOMPARE(answer.status, 200);
        QStringList lines = answer.body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (lines[0].startsWith(QChar(0xFEFF))) // the mark spreadsheet programs read the encoding from
            lines[0].remove(0, 1);
        QCOMPARE(lines[0], QStringLiteral("구분,아이디,이름,주문,취소(대리점),취소(상점),취소(기사(배차)),취소(대리점(배차)),민원,"
                                          "평균 배차→완료(분),지연도착"));
        // Two trips of 20 and 30 minutes, one finished after the announced time.
        QCOMPARE(lines[1], QStringLiteral("기사,sc_r1,빠른기사,3,0,1,0,0,0,25.0,1"));
        // A reported delay counts as late; one complaint in the month.
        QCOMPARE(lines[2], QStringLiteral("기사,sc_r2,<b>느린</b>,1,0,0,0,0,1,40.0,1"));
        // Store figures: five orders, one cancellation in each of the first two columns, "-" for
        // complaints, a mean of (20+30+40)/3 = 30.0 minutes and two late arrivals.
        QCOMPARE(lines[3], QStringLiteral("상점,sc_st,\"성과, 김밥\",5,1,1,0,0,-,30.0,2"));
        // There are exactly four lines: the riderless order adds no rider row.
        QCOMPARE(lines.size(), 4);
    }

    void pageHasTablesChartAndEscapedNames()
    {
        const auto answer = web->get("/agency_scorecard.php?adm_id=sc01&month=2026-01");
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.body.contains(QStringLiteral("<svg class=\"chart\"")));
        QVERIFY(answer.body.contains(QStringLiteral("&lt;b&gt;느린&lt;/b&gt;")));
        // The raw tag must be absent from the page, so the name was escaped everywhere it appears.
        QVERIFY(!answer.body.contains(QStringLiteral("<b>느린")));
        QVERIFY(answer.body.contains(QStringLiteral("format=csv")));
        QVERIFY(answer.body.contains(QStringLiteral("상점별")));
    }

    void badRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("no agency") << QByteArray("?month=2026-01");
        QTest::newRow("bad month") << QByteArray("?adm_id=sc01&month=2026-13");
        // A quote in the month must be refused with 400 rather than reach the query.
        QTest::newRow("month with SQL") << QByteArray("?adm_id=sc01&month=2026-01'--");
    }
    void badRequestsAreRefused()
    {
        QFETCH(QByteArray, query);
        QCOMPARE(web->get("/agency_scorecard.php" + query.toStdString()).status, 400);
    }

    // Riders' and stores' figures are the agency's own: no other desk reads them.
    void otherDesksAreRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("no session") << QString() << 401;
        QTest::newRow("another agency") << LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("admin01")) << 403;
        QTest::newRow("the agency's store") << LiveWebServer::tokenFor(qx::mw::SessionRole::Store, QStringLiteral("sc_st")) << 403;
    }
    void otherDesksAreRefused()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        web->setSessionToken(token);
        const int answered = web->get("/agency_scorecard.php?adm_id=sc01&month=2026-01&format=csv").status;
        // The agency token is restored before the check, so a failing row does not leave the later
        // tests with the wrong session.
        web->setSessionToken(LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("sc01")));
        QCOMPARE(answered, status);
    }

    // An agency the lookup does not find is refused, not shown empty.
    void unknownAgencyIsRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("a store") << LiveWebServer::tokenFor(qx::mw::SessionRole::Store, QStringLiteral("sc_st"));
        QTest::newRow("an agency") << LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("sc01"));
    }
    void unknownAgencyIsRefused()
    {
        QFETCH(QString, token);
        web->setSessionToken(token);
        // Even sc01's own desk is refused when it names an agency the lookup does not find.
        const int answered = web->get("/agency_scorecard.php?adm_id=nobody&month=2026-01").status;
        web->setSessionToken(LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("sc01")));
        QCOMPARE(answered, 403);
    }

    void anotherMonthIsEmpty()
    {
        const auto answer = web->get("/agency_scorecard.php?adm_id=sc01&month=2025-12&format=csv");
        QCOMPARE(answer.status, 200);
        // Another month leaves only the header line.
        QCOMPARE(answer.body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScorecardPage)
#include "test_scorecard_page.moc"
