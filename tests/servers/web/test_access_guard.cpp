// Every route that checks access fails closed: a desk naming an agency,
// store or order that does not exist, belongs to another agency, or whose
// agency is gone, is refused (403/404) and changes nothing, whatever the
// route and whoever asks. The routes are walked from the server's own lists,
// so a page added later is walked too.
#include "live_web_server.h"

#include "servers/web/management_pages.h"
#include "servers/web/scorecard_page.h"

#include <QTest>
#include <QUrl>

using qx::mw::SessionRole;

namespace {

enum class Who { Agency, Store };

struct Route {
    QByteArray method; // "GET" or "POST"
    QString path;
    QString fields; // with %1 for the ID named
};

// The IDs a desk of agency admin01 (or its store demo01) names outside its reach.
struct Stranger {
    const char *name;
    QString id;
    bool store;
    QString ownerName; // must never appear in the answer; empty for an unknown ID
};

const QList<Stranger> &strangers()
{
    static const QList<Stranger> list{
        {"unknown agency", QStringLiteral("nobody9"), false, QString()},
        {"unknown store", QStringLiteral("nobody8"), true, QString()},
        {"foreign agency", QStringLiteral("admin02"), false, QStringLiteral("서초대리점")},
        {"foreign store", QStringLiteral("demo05"), true, QStringLiteral("서초 손칼국수")},
    };
    return list;
}

// A management page names its owner by adm_id (a store with adm_ctype=7)
// or by store_id; every key is sent, so each page finds the ID its way.
QString ownerFields(const QString &id, bool store)
{
    return QStringLiteral("adm_id=%1&store_id=%1%2").arg(id, store ? QStringLiteral("&adm_ctype=7") : QString());
}

QList<Route> routesNamingAParty()
{
    QList<Route> routes;
    for (const QString &path : qx::web::managementPagePaths())
        routes.append({"GET", path, QString()});
    for (const QString &path : qx::web::managementFormPaths())
        routes.append({"POST", path, QStringLiteral("title=t&content=c&amount=1000&memo=m")});
    routes.append({"POST", QStringLiteral("/_delaychk.php"), QStringLiteral("delayType=2")});
    routes.append({"GET", QString::fromLatin1(qx::web::kScorecardPath), QStringLiteral("month=2024-01")});
    return routes;
}

QString tokenOf(Who who)
{
    return who == Who::Agency ? LiveWebServer::tokenFor(SessionRole::Agency, QStringLiteral("admin01"))
                              : LiveWebServer::tokenFor(SessionRole::Store, QStringLiteral("demo01"));
}

} // namespace

class TestAccessGuard : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveWebServer> web;

    LiveWebServer::Answer ask(const Route &route, const QString &fields)
    {
        const QString all = route.fields.isEmpty() ? fields : fields + QLatin1Char('&') + route.fields;
        if (route.method == "GET")
            return web->get((route.path + QLatin1Char('?') + all).toStdString());
        return web->post(route.path.toStdString(), all.toStdString());
    }

    // What a refused request must have left alone.
    QString writtenRows()
    {
        return web->value(QStringLiteral("SELECT (SELECT COUNT(*) FROM WEB_NOTICE) || '/' || (SELECT COUNT(*) FROM "
                                         "WEB_MONEY_REQUEST) || '/' || (SELECT COUNT(*) FROM WEB_DELAY_STATE)"));
    }

    QString orderOf(const QString &agency, const QString &store)
    {
        web->run(QStringLiteral("INSERT INTO ORDERS (SOLE_AGENCY_ID, AGENCY_ID, STORE_ID, ARRIVE_CUSTOM_ADDR, "
                                "ORDER_STATE, RIDER_ID, DELIVERY_FEE, PRODUCT_FEE, RECEIPT_TIME) VALUES ('qxsole', "
                                "'%1', '%2', N'서울특별시 서초구 서초동 1', 5, 'rider07', 3500, 12000, getdate())")
                     .arg(agency, store));
        return web->value(QStringLiteral("SELECT MAX(UID) FROM ORDERS"));
    }

private slots:
    void initTestCase() { QX_START_LIVE_WEB_SERVER(web); }
    void cleanupTestCase() { web.reset(); }

    // Each route answers its own desk, so a refusal below is the guard's and
    // not a missing route.
    void routesServeTheirOwnDesk()
    {
        web->setSessionToken(tokenOf(Who::Agency));
        for (const Route &route : routesNamingAParty()) {
            if (route.method != "GET")
                continue;
            const int asAgency = ask(route, ownerFields(QStringLiteral("admin01"), false)).status;
            const int asStore = ask(route, ownerFields(QStringLiteral("demo01"), true)).status;
            QVERIFY2(asAgency == 200 || asStore == 200,
                     qPrintable(QStringLiteral("%1: %2 / %3").arg(route.path).arg(asAgency).arg(asStore)));
        }
    }

    void partiesOutsideTheDesksReachAreRefused_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("ownerName");
        for (const Who who : {Who::Agency, Who::Store}) {
            for (const Route &route : routesNamingAParty()) {
                for (const Stranger &stranger : strangers()) {
                    const QString fields = ownerFields(stranger.id, stranger.store) + QLatin1Char('&') + route.fields;
                    QTest::addRow("%s %s %s, %s", who == Who::Agency ? "agency" : "store", route.method.constData(),
                                  qPrintable(route.path), stranger.name)
                        << int(who) << route.method << route.path << fields << stranger.ownerName;
                }
            }
        }
    }
    void partiesOutsideTheDesksReachAreRefused()
    {
        QFETCH(int, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, fields);
        QFETCH(QString, ownerName);
        web->setSessionToken(tokenOf(Who(who)));
        const QString before = writtenRows();
        const LiveWebServer::Answer answer = ask({method, path, QString()}, fields);
        QVERIFY2(answer.status == 403 || answer.status == 404, qPrintable(QString::number(answer.status) + u' ' + answer.body.left(300)));
        QVERIFY2(ownerName.isEmpty() || !answer.body.contains(ownerName), qPrintable(answer.body.left(300)));
        QCOMPARE(writtenRows(), before);
    }

    // An order is changed only by a desk that reaches its agency: not one of
    // another agency, not one whose agency is gone, not one that is not there.
    void ordersOutsideTheDesksReachAreRefused_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<QString>("order"); // foreign, orphan or missing
        QTest::addColumn<int>("status");
        for (const Who who : {Who::Agency, Who::Store}) {
            const char *desk = who == Who::Agency ? "agency" : "store";
            QTest::addRow("%s, another agency's order", desk) << int(who) << "foreign" << 403;
            QTest::addRow("%s, an order of an agency that is gone", desk) << int(who) << "orphan" << 403;
            QTest::addRow("%s, no such order", desk) << int(who) << "missing" << 404;
        }
    }
    void ordersOutsideTheDesksReachAreRefused()
    {
        QFETCH(int, who);
        QFETCH(QString, order);
        QFETCH(int, status);
        const QString uid = order == u"foreign" ? orderOf(QStringLiteral("admin02"), QStringLiteral("demo05"))
                          : order == u"orphan"  ? orderOf(QStringLiteral("gone01"), QStringLiteral("demo01"))
                                                : QStringLiteral("987654321");
        web->setSessionToken(tokenOf(Who(who)));
        const QList<QPair<std::string, QString>> routes{
            {"/orders_query.php", QStringLiteral("mode=app_call_ok&uid=%1&call_process=8")},
            {"/orders_query_cancel.php", QStringLiteral("mode=cancel&uid=%1")},
            {"/orders_query_state.php", QStringLiteral("mode=app_call_ok&uid=%1&call_process=9")},
        };
        for (const auto &[path, form] : routes) {
            const LiveWebServer::Answer answer = web->post(path, form.arg(uid).toStdString());
            QVERIFY2(answer.status == status, qPrintable(QString::fromStdString(path) + QLatin1Char(' ') + QString::number(answer.status)));
        }
        if (order != u"missing")
            QCOMPARE(web->value(QStringLiteral("SELECT ORDER_STATE FROM ORDERS WHERE UID = %1").arg(uid)), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestAccessGuard)
#include "test_access_guard.moc"
