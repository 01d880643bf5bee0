// The order and load-state services of the web server against a seeded
// central database: their effect on ORDERS and on the change counters, and
// refusals that leave every row as it was.
#include "live_web_server.h"

#include <QDateTime>
#include <QtTest>

namespace {

// Each field holds text as read from the database, so the defaulted == compares all four strings
// and lets a case check that a refused post left every counter as it was.
struct Counters {
    QString agencySequence; // C_ENTERPRISE_COUNT.ETCCNT of admin01
    QString storeSequence;  // C_COMPANY_COUNT.ETCCNT of demo01
    QString storeFinished;  // C_COMPANY_COUNT.STATE8
    QString storeCancelled; // C_COMPANY_COUNT.STATE9
    bool operator==(const Counters &) const = default;
};

} // namespace

// Every case runs against one live server and its seeded database, so each case inserts its own
// order and checks only rows and counters it can predict.
class TestWebServices : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every case, so a case that changes server state
    // must restore it.
    std::unique_ptr<LiveWebServer> web;

    // Reads the four counters with two queries. If a row is missing, value(0) on the empty list
    // gives an empty QStringList, its fields read as empty strings, and toInt() turns them into 0.
    Counters counters()
    {
        const QStringList store =
            web->rows(QStringLiteral("SELECT ETCCNT, STATE8, STATE9 FROM C_COMPANY_COUNT WHERE STORE_ID = 'demo01'")).value(0);
        return {web->value(QStringLiteral("SELECT ETCCNT FROM C_ENTERPRISE_COUNT WHERE AGENCY_ID = 'admin01'")),
                store.value(0), store.value(1), store.value(2)};
    }
    // Returns every column of the order, so comparing two reads catches a change to any field, not
    // just the ones a case names.
    QList<QStringList> orderRow(const QString &uid)
    {
        return web->rows(QStringLiteral("SELECT * FROM ORDERS WHERE UID = ") + uid);
    }
    // Returns the first row's values in the order the columns are listed. For example,
    // "ORDER_STATE, FINISH_TIME" gives {state, finish time}, and an unknown UID gives an empty
    // list.
    QStringList orderFields(const QString &uid, const char *columns)
    {
        return web->rows(QStringLiteral("SELECT %1 FROM ORDERS WHERE UID = %2").arg(QLatin1String(columns), uid)).value(0);
    }
    // Posts through the server's own client, which sends the session token last set on it.
    LiveWebServer::Answer post(const char *path, const QString &form)
    {
        return web->post(path, form.toStdString());
    }

private slots:
    // One seeded database for the suite: each case makes its own orders,
    // and the load states start from "never set".
    void initTestCase()
    {
        // Leaves web null and fails the suite's start if the server cannot be brought up.
        QX_START_LIVE_WEB_SERVER(web);
    }
    void cleanupTestCase() { web.reset(); }
    void init()
    {
        // Clears every stored load state before each case, so a fresh read of an agency's page
        // returns "1", as loadStateIsStoredAndReadBack expects.
        QVERIFY(web->run(QStringLiteral("DELETE FROM WEB_DELAY_STATE")).ok);
    }

    void completionFinishesARunningOrder_data()
    {
        QTest::addColumn<int>("from");
        // Each row starts an order in one of the states that completion with call_process=8
        // accepts.
        QTest::newRow("accepted") << 4;
        QTest::newRow("assigned") << 5;
        QTest::newRow("on the way") << 6;
        QTest::newRow("picked up") << 7;
    }
    void completionFinishesARunningOrder()
    {
        QFETCH(int, from);
        // For example, from = 5 inserts a running order in state 5. After the post it must read 8,
        // with FINISH_TIME set and CANCEL_TIME empty.
        const QString uid = web->insertOrder(from);
        const Counters before = counters();

        const auto answer = post("/orders_query.php", QStringLiteral("mode=app_call_ok&uid=%1&call_process=8").arg(uid));

        QCOMPARE(answer.status, 200);
        const QStringList after = orderFields(uid, "ORDER_STATE, FINISH_TIME, CANCEL_TIME");
        QCOMPARE(after.value(0), QStringLiteral("8"));
        QVERIFY2(!after.value(1).isEmpty(), "FINISH_TIME is set");
        QCOMPARE(after.value(2), QString());
        const Counters now = counters();
        // Only a rise is required, because the agency counter's exact step is not fixed by this
        // case.
        QVERIFY(now.agencySequence.toInt() > before.agencySequence.toInt());
        // The store's finished count rises by exactly one per completed order.
        QCOMPARE(now.storeFinished.toInt(), before.storeFinished.toInt() + 1);
    }

    void completionOfAFinalOrder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("status");
        // Completing an already finished order answers 200 but still must leave the row and
        // counters untouched, just like the refusals.
        QTest::newRow("already finished: nothing to do") << 8 << 200;
        QTest::newRow("cancelled stays cancelled") << 9 << 409;
        // Only a running order is delivered: no jump from waiting, hold or reservation.
        QTest::newRow("waiting does not jump to delivered") << 1 << 409;
        QTest::newRow("on hold") << 2 << 409;
        QTest::newRow("reserved") << 3 << 409;
    }
    void completionOfAFinalOrder()
    {
        QFETCH(int, from);
        QFETCH(int, status);
        const QString uid = web->insertOrder(from);
        const auto row = orderRow(uid);
        const Counters before = counters();

        QCOMPARE(post("/orders_query.php", QStringLiteral("mode=app_call_ok&uid=%1&call_process=8").arg(uid)).status,
                 status);
        // The whole row is compared, so even a rewritten timestamp on a refused or no-op
        // completion fails the case.
        QCOMPARE(orderRow(uid), row);
        QCOMPARE(counters(), before);
    }

    void cancellingAFinishedOrderSetsBothTimes()
    {
        // Starts from state 8, so the cancel moves a finished order into state 9.
        const QString uid = web->insertOrder(8);
        const Counters before = counters();

        const auto answer = post("/orders_query_cancel.php", QStringLiteral("mode=cancel&uid=%1").arg(uid));

        QCOMPARE(answer.status, 200);
        const QStringList after = orderFields(uid, "ORDER_STATE, FINISH_TIME, CANCEL_TIME, CANCEL_CTYPE, RIDER_ID");
        QCOMPARE(after.value(0), QStringLiteral("9"));
        QVERIFY(!after.value(1).isEmpty());
        // The cancel copies the finish time into CANCEL_TIME, so both times are set and equal.
        QCOMPARE(after.value(2), after.value(1));
        QCOMPARE(after.value(3), QStringLiteral("1"));
        QCOMPARE(after.value(4), QStringLiteral("rider01"));
        const Counters now = counters();
        // The order moves from the finished count to the cancelled count: one down, one up.
        QCOMPARE(now.storeFinished.toInt(), before.storeFinished.toInt() - 1);
        QCOMPARE(now.storeCancelled.toInt(), before.storeCancelled.toInt() + 1);
        QVERIFY(now.storeSequence.toInt() > before.storeSequence.toInt());
    }

    void waitingOrderStateChange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("status");
        // admin01 accepts shopping-mall orders into state 2 (its ONLINE_ACCEPT).
        QTest::newRow("accepted into the agency's state") << 1 << 2 << 200;
        QTest::newRow("rejected") << 1 << 9 << 200;
        // Posting the state the order already has answers 200 without setting either time.
        QTest::newRow("already moved by the program") << 2 << 2 << 200;
        QTest::newRow("not the agency's accept state") << 1 << 4 << 409;
        QTest::newRow("not waiting any more") << 4 << 9 << 409;
    }
    void waitingOrderStateChange()
    {
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(int, status);
        const QString uid = web->insertOrder(from);

        const auto answer = post("/orders_query_state.php",
                                 QStringLiteral("mode=app_call_ok&uid=%1&call_process=%2").arg(uid).arg(target));

        QCOMPARE(answer.status, status);
        const QStringList after = orderFields(uid, "ORDER_STATE, CANCEL_TIME, FINISH_TIME");
        // On refusal the state must still be the one the order was inserted with.
        QCOMPARE(after.value(0).toInt(), status == 200 ? target : from);
        // Only the 1 to 9 rejection stamps a cancel time. For example, 2 to 2 answers 200 but
        // leaves both times empty.
        const bool cancelledHere = status == 200 && target == 9 && from == 1;
        QCOMPARE(!after.value(1).isEmpty(), cancelledHere);
        // FINISH_TIME always equals CANCEL_TIME here: both empty, or both set by the rejection.
        QCOMPARE(after.value(2), after.value(1));
    }

    void badRequestsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("form"); // %1 is the UID of a dispatched order
        QTest::addColumn<int>("status");
        const QByteArray done("/orders_query.php");
        const QByteArray cancel("/orders_query_cancel.php");
        const QByteArray state("/orders_query_state.php");
        QTest::newRow("no uid") << done << "mode=app_call_ok&call_process=8" << 400;
        // The UID followed by a letter, so the value is no longer a plain number.
        QTest::newRow("letters in uid") << done << "mode=app_call_ok&uid=%1a&call_process=8" << 400;
        QTest::newRow("negative uid") << done << "mode=app_call_ok&uid=-%1&call_process=8" << 400;
        // The form carries the UID followed by the URL-encoded text " OR 1=1".
        QTest::newRow("SQL in uid") << done << "mode=app_call_ok&uid=%1%20OR%201%3D1&call_process=8" << 400;
        // A well-formed UID that matches no order gives 404, not 400.
        QTest::newRow("unknown uid") << done << "mode=app_call_ok&uid=987654321&call_process=8" << 404;
        QTest::newRow("no mode") << done << "uid=%1&call_process=8" << 400;
        // The completion page takes only call_process=8; any other target is a bad request rather
        // than a conflict.
        QTest::newRow("completion to another state") << done << "mode=app_call_ok&uid=%1&call_process=7" << 400;
        QTest::newRow("cancel with the wrong mode") << cancel << "mode=app_call_ok&uid=%1" << 400;
        QTest::newRow("cancel of a running order") << cancel << "mode=cancel&uid=%1" << 409;
        QTest::newRow("cancel of an unknown uid") << cancel << "mode=cancel&uid=987654321" << 404;
        QTest::newRow("state without a number") << state << "mode=app_call_ok&uid=%1&call_process=abc" << 400;
        // Targets outside 1 to 10 are rejected before the order is looked up, as shown by 11 and 0
        // both giving 400.
        QTest::newRow("state beyond the codes") << state << "mode=app_call_ok&uid=%1&call_process=11" << 400;
        QTest::newRow("state zero") << state << "mode=app_call_ok&uid=%1&call_process=0" << 400;
        QTest::newRow("state of a dispatched order") << state << "mode=app_call_ok&uid=%1&call_process=2" << 409;
    }
    void badRequestsChangeNothing()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, form);
        QFETCH(int, status);
        // Every row runs against a fresh order in state 5, so the rows that expect 409 are refused
        // because of that state.
        const QString uid = web->insertOrder(5);
        // The snapshot covers every order, so a post that touched a different UID is caught too.
        const auto allOrders = web->rows(QStringLiteral("SELECT * FROM ORDERS ORDER BY UID"));
        const Counters before = counters();

        // Rows with no %1 pass their form unchanged, since arg() has nothing to replace.
        const auto answer = web->post(path.toStdString(), form.arg(uid).toStdString());

        QCOMPARE(answer.status, status);
        // Every refusal carries a text for the caller, never an empty body.
        QVERIFY(!answer.body.isEmpty());
        QCOMPARE(web->rows(QStringLiteral("SELECT * FROM ORDERS ORDER BY UID")), allOrders);
        QCOMPARE(counters(), before);
    }

    // Every post that changes data needs the desk's session token, and the
    // desk's reach: without them 401 or 403 with a Korean text, no change.
    void changesNeedTheDesksSession_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("form"); // %1 is the UID of a running order of admin01
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        using qx::mw::SessionRole;
        // The agency's real token with one character replaced, so its check must fail.
        const QString forged = LiveWebServer::tokenFor(SessionRole::Agency, QStringLiteral("admin01")).replace(5, 1, QStringLiteral("x"));
        // A well-formed token for the same agency, but issued with a different key than the
        // server's.
        const QString otherKey = qx::mw::SessionTokens("another key", 3600).issue(SessionRole::Agency, QStringLiteral("admin01"), QString(),
                                                                                    QDateTime::currentSecsSinceEpoch());
        const QString stranger = LiveWebServer::tokenFor(SessionRole::Agency, QStringLiteral("admin02"));
        const QString store = LiveWebServer::tokenFor(SessionRole::Store, QStringLiteral("demo01"));
        const QByteArray done("/orders_query.php");
        const QString completion = QStringLiteral("mode=app_call_ok&uid=%1&call_process=8");
        QTest::newRow("completion, no token") << done << completion << QString() << 401;
        QTest::newRow("completion, forged token") << done << completion << forged << 401;
        QTest::newRow("completion, another server's key") << done << completion << otherKey << 401;
        // A token placed in the form body is not taken as the session. The request carries no
        // token, so it still gets 401.
        QTest::newRow("completion, token in the form") << done << completion + QStringLiteral("&session_token=") + forged
                                                       << QString() << 401;
        // A valid token gets 403 when its agency is not the order's or the load state's, or when
        // its role is a store's.
        QTest::newRow("completion, another agency") << done << completion << stranger << 403;
        QTest::newRow("completion, a store") << done << completion << store << 403;
        QTest::newRow("cancel, no token") << QByteArray("/orders_query_cancel.php") << "mode=cancel&uid=%1" << QString() << 401;
        QTest::newRow("state, no token") << QByteArray("/orders_query_state.php") << "mode=app_call_ok&uid=%1&call_process=9"
                                         << QString() << 401;
        QTest::newRow("load state, no token") << QByteArray("/_delaychk.php") << "delayType=3&adm_id=admin01" << QString() << 401;
        QTest::newRow("load state, another agency") << QByteArray("/_delaychk.php") << "delayType=3&adm_id=admin01" << stranger
                                                    << 403;
        QTest::newRow("notice, no token") << QByteArray("/notice_list.php") << "adm_id=admin01&title=x&content=y" << QString()
                                          << 401;
        QTest::newRow("charge request, no token") << QByteArray("/money_request_list.php")
                                                  << "adm_id=admin01&amount=10000&memo=m" << QString() << 401;
        QTest::newRow("charge request, another agency")
            << QByteArray("/money_request_list.php") << "adm_id=admin01&amount=10000&memo=m" << stranger << 403;
    }
    void changesNeedTheDesksSession()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, form);
        QFETCH(QString, token);
        QFETCH(int, status);
        const QString uid = web->insertOrder(5);
        // Snapshots every table the listed posts could write to, so a refused post that changed
        // any of them fails the case.
        const auto tables = [this] {
            return QList<QList<QStringList>>{web->rows(QStringLiteral("SELECT * FROM ORDERS ORDER BY UID")),
                                             web->rows(QStringLiteral("SELECT * FROM WEB_DELAY_STATE")),
                                             web->rows(QStringLiteral("SELECT * FROM WEB_NOTICE")),
                                             web->rows(QStringLiteral("SELECT * FROM WEB_MONEY_REQUEST"))};
        };
        const auto before = tables();

        // Sets the row's token for this one post only.
        web->setSessionToken(token);
        const auto answer = web->post(path.toStdString(), form.arg(uid).toStdString());
        // Restores admin01's agency token, which the shared server's other cases rely on.
        web->setSessionToken(LiveWebServer::tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("admin01")));

        QCOMPARE(answer.status, status);
        // The text must contain one of two Korean phrases, one for a missing session and one for
        // the wrong agency.
        QVERIFY2(answer.body.contains(QStringLiteral("로그인")) || answer.body.contains(QStringLiteral("다른 업체")),
                 qPrintable(answer.body));
        QCOMPARE(tables(), before);
    }

    void loadStateIsStoredAndReadBack()
    {
        // After init cleared WEB_DELAY_STATE, an agency with nothing stored reads "1".
        QCOMPARE(web->post("/delayData/delaychk_admin01.html", "").body, QStringLiteral("1"));

        QCOMPARE(post("/_delaychk.php", QStringLiteral("delayType=3&adm_id=admin01")).status, 200);
        // A stored state reads back as its number as plain text.
        QCOMPARE(web->post("/delayData/delaychk_admin01.html", "").body, QStringLiteral("3"));
        QCOMPARE(post("/_delaychk.php", QStringLiteral("delayType=2&adm_id=admin01")).status, 200);
        const auto read = web->post("/delayData/delaychk_admin01.html", "");
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, QStringLiteral("2"));
        // Agencies keep their own state.
        QCOMPARE(web->post("/delayData/delaychk_admin02.html", "").body, QStringLiteral("1"));
    }

    void badLoadStatesChangeNothing_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("status");
        QTest::newRow("state beyond 3") << "delayType=4&adm_id=admin01" << 400;
        QTest::newRow("no state") << "adm_id=admin01" << 400;
        QTest::newRow("no agency") << "delayType=3" << 400;
        QTest::newRow("unknown agency") << "delayType=3&adm_id=nobody" << 404;
        QTest::newRow("a store is no agency") << "delayType=3&adm_id=demo01" << 404;
    }
    void badLoadStatesChangeNothing()
    {
        QFETCH(QString, form);
        QFETCH(int, status);
        // Stores 2 first, so a refused post shows up as 2 still being read and still only one row.
        QCOMPARE(post("/_delaychk.php", QStringLiteral("delayType=2&adm_id=admin01")).status, 200);

        QCOMPARE(post("/_delaychk.php", form).status, status);

        QCOMPARE(web->post("/delayData/delaychk_admin01.html", "").body, QStringLiteral("2"));
        // One row means the bad post added no state for another agency, for example demo01.
        QCOMPARE(web->value(QStringLiteral("SELECT COUNT(*) FROM WEB_DELAY_STATE")), QStringLiteral("1"));
    }

    void loadStateOfAnUnknownAgencyIsNotFound()
    {
        // Reading the page of an agency that does not exist answers 404, not the default "1".
        QCOMPARE(web->post("/delayData/delaychk_nobody.html", "").status, 404);
    }

    // The caller reads a short text; the database's, which names the
    // table, stays in the server's log.
    void databaseErrorsStayInTheLog()
    {
        // Renaming the table makes the page's query fail inside the database.
        QVERIFY(web->run(QStringLiteral("ALTER TABLE WEB_DELAY_STATE RENAME TO WEB_DELAY_STATE_AWAY")).ok);
        const auto answer = web->post("/delayData/delaychk_admin01.html", "");
        // Renames the table back before any check, because a failing QCOMPARE returns at once and
        // would leave later cases without the table.
        QVERIFY(web->run(QStringLiteral("ALTER TABLE WEB_DELAY_STATE_AWAY RENAME TO WEB_DELAY_STATE")).ok);
        QCOMPARE(answer.status, 500);
        QCOMPARE(answer.body, QStringLiteral("데이터베이스 오류로 요청을 처리하지 못했습니다."));
        // The log line can appear after the answer arrives, so this retries until it shows up.
        QTRY_VERIFY(!web->logLines().filter(QStringLiteral("delaychk_admin01.html 500")).isEmpty());
        const QStringList logged = web->logLines().filter(QStringLiteral("delaychk_admin01.html 500"));
        // The last matching log line must carry the database's own message, which names the table
        // in either case.
        QVERIFY2(logged.last().contains(QLatin1String("WEB_DELAY_STATE"), Qt::CaseInsensitive), qPrintable(logged.last()));
    }

    void callCheckIsAccepted()
    {
        // An empty form is enough for this page to answer "OK".
        const auto answer = web->post("/_callchk.php", "");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QStringLiteral("OK"));
    }
};

QTEST_GUILESS_MAIN(TestWebServices)
#include "test_web_services.moc"
