/*
 * Builds the environment the store tests run against. start installs the fixture's clock and
 * message presenter as the program-wide ones, writes a settings file whose web host is the stub,
 * starts the live middleware, attaches the client context to it and writes one agency row and one
 * store row. addAgency and addStore can be called again from a test to replace those rows with
 * changed columns. logIn then connects the channel and logs in as the store, and addOrders fills
 * ORDERS or ORDERS_OLD.
 */
#include "store_fixture.h"

#include "core/login.h"
#include "core/message_box.h"

#include <QFile>

namespace {

// A key in both maps takes the override's value: {"PRICE", 4999} replaces the default 12345. Keys
// found only in the overrides are added.
QVariantMap merged(QVariantMap defaults, const QVariantMap &overrides)
{
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        defaults.insert(it.key(), it.value());
    return defaults;
}

} // namespace

bool StoreFixture::start(QString *skipReason)
{
    qx::setClock(&clock);
    qx::setMessagePresenter(&boxes);

    // Settings of the program directory: the web server is the stub.
    QFile ini(programDir.filePath(QStringLiteral("QX_env.ini")));
    // This failure returns false without writing a reason to skipReason.
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[Web]\nHost=127.0.0.1\nPort=" + QByteArray::number(web.port()) + "\n");
    ini.close();
    qx::preparePaths(context.paths);

    LiveMiddleware::Options options;
    options.probes = probes;
    options.protect = protect;
    options.expectFirewallBreaches = protect;
    // A null result from LiveMiddleware::start ends start with false, and nothing after this line
    // runs.
    live = LiveMiddleware::start(options, skipReason);
    if (!live)
        return false;
    live->attachClient(context);
    // addStore is not tried when addAgency fails, so the store row is never written without its
    // agency.
    if (!addAgency() || !addStore()) {
        *skipReason = QStringLiteral("cannot write the agency and store rows");
        return false;
    }
    return true;
}

StoreFixture::~StoreFixture()
{
    // The middleware is released first, while the fixture's clock and presenter are still
    // installed; the globals are cleared only after it is gone.
    live.reset();
    qx::setMessagePresenter(nullptr);
    qx::setClock(nullptr);
}

bool StoreFixture::addAgency(const QVariantMap &columns)
{
    // Every agency row is deleted first, so the table holds one row and a later call replaces the
    // agency instead of adding a second one.
    live->exec(QStringLiteral("DELETE FROM C_ENTERPRISE"));
    return live->insert(QStringLiteral("C_ENTERPRISE"),
                        merged({{"COMID", Agency},
                                {"PASSWD", "agencypw"},
                                {"CTYPE", "3"},
                                {"CATE", "sole01"},
                                {"COMNAME", "한빛배달"},
                                {"CSTATE", "0403"},
                                {"OPERATING_HOUR", "09"},
                                {"OPERATING_EHOUR", "02"},
                                {"OPERATING_HOUR2", "00"},
                                {"OPERATING_EHOUR2", "00"},
                                {"COMPANY_ORDER_CALL", "0"},
                                {"WAITCOUNT", "5"},
                                {"PRICE", 100000},
                                {"EXTRA_CHARGE_FIXED_HOUR", "22"},
                                {"EXTRA_CHARGE_FIXED_EHOUR", "06"},
                                {"EXTRA_CHARGE_FIXED_HOUR2", "00"},
                                {"EXTRA_CHARGE_FIXED_EHOUR2", "00"},
                                {"EXTRA_CHARGE_URGENCY", "1"},
                                {"EXTRA_CHARGE_FIXED_PRICE", 500},
                                {"EXTRA_CHARGE_URGENCY_PRICE", 1000}},
                               columns));
}

bool StoreFixture::addStore(const QVariantMap &columns)
{
    // As with the agency, deleting first leaves one store row; a test that calls
    // addStore({{"PRICE", 4999}}) changes only the price.
    live->exec(QStringLiteral("DELETE FROM C_COMPANY"));
    return live->insert(QStringLiteral("C_COMPANY"),
                        merged({{"COMID", Store},
                                {"PASSWD", Password},
                                {"CATE", Agency},
                                {"COMNAME", "맛나치킨"},
                                {"COMADDR", "서울특별시 강남구 역삼동 123"},
                                {"GPS", "37.5,127.03"},
                                {"COMNUMBER", "123-45-67890"},
                                {"EDATE", "2099-12-31"},
                                {"SDATECHK", "0"},
                                {"SDATE", "2024-01-01"},
                                {"CSTATE", "0403"},
                                {"POS_MAIN_YN", "n"},
                                {"PRICE", 12345},
                                {"CALL_COUNT", 100},
                                {"EXTRA_CHARGE_FIXED", "1"},
                                {"EXTRA_CHARGE_URGENCY", "1"}},
                               columns));
}

bool StoreFixture::addOrders(int count, int state, const QDateTime &when, bool archived)
{
    // The counter is static, so it is shared by every fixture in the process and archived UIDs
    // keep rising across tests without repeating. Rows in ORDERS take their UID from the insert.
    static int archiveUid = 1;
    const QString table = archived ? QStringLiteral("ORDERS_OLD") : QStringLiteral("ORDERS");
    for (int i = 0; i < count; ++i) {
        QVariantMap row{{"STORE_ID", Store},
                        {"AGENCY_ID", Agency},
                        {"ORDER_STATE", state},
                        {"WDATE", when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
        if (archived)
            row.insert(QStringLiteral("UID"), archiveUid++);
        if (!live->insert(table, row))
            return false;
    }
    return true;
}

bool StoreFixture::logIn()
{
    context.session.user.ID = Store;
    context.session.user.PW = Password;
    // The user's ID and password are set before connecting, and the login is skipped when the
    // connect does not succeed within TIMEOUT_CONNECT_MS.
    if (!context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS))
        return false;
    return qx::func_login(qx::Program::Store, context.login()).result;
}
