/*
 * Sets up and tears down the agency test world. start points the paths, message presenter and
 * clock at the fixture's members, starts the middleware with the probe statements, connects the
 * client channel, writes the seed rows and signs the agency in. The helpers build orders timed
 * against the held clock, run SQL through the live middleware and read rows back through the
 * client's requests, so they depend on start having succeeded. The destructor stops the middleware
 * before it releases the global clock and presenter.
 */
#include "agency_fixture.h"

#include "core/envelopes.h"
#include "core/message_box.h"

namespace {
// The test's own look at an order, outside the programs' statements.
const QString kOrderProbe = QStringLiteral(
    "SELECT ORDER_STATE, CONVERT(VARCHAR(19),CANCEL_TIME,120), CONVERT(VARCHAR(19),FINISH_TIME,120) FROM ORDERS WHERE UID = %1");
} // namespace

// Every failure returns false with the reason filled in. live stays null only when the middleware
// itself does not start, and QX_START_AGENCY_FIXTURE reads that to skip the test instead of
// failing it.
bool AgencyFixture::start(QString *reason)
{
    qx::preparePaths(context.paths);
    // The presenter and clock are process-wide and point at members of this fixture; the
    // destructor sets both back to null.
    qx::setMessagePresenter(&boxes);
    qx::setClock(&clock);
    context.session.user.ID = Agency;
    context.session.user.AgencyID = Agency;
    LiveMiddleware::Options options;
    options.pageSize = 3; // boards page over several answers
    // The probe for UID 1 comes ahead of the test's own probes. The options are fixed here, so
    // probes added after start are not passed to the middleware.
    options.probes = QStringList{kOrderProbe.arg(1)} + probes;
    live = LiveMiddleware::start(options, reason);
    if (!live)
        return false;
    live->attachClient(context);
    if (!context.channel.SockConnect(3000)) {
        *reason = QStringLiteral("cannot connect");
        return false;
    }
    // Seed rows: ag01 has a price and working hours, ag02 has only the required columns, both
    // stores belong to ag01, and there is one rider in each agency. The tests rely on r2 belonging
    // to ag02.
    const QStringList rows{
        "INSERT INTO C_ENTERPRISE (COMID, COMNAME, CTYPE, PRICE, OPERATING_HOUR, OPERATING_EHOUR) VALUES ('ag01', "
        "'강남대리점', '2', 1234500, '09', '02')",
        "INSERT INTO C_ENTERPRISE (COMID, COMNAME, CTYPE) VALUES ('ag02', '서초대리점', '2')",
        "INSERT INTO C_COMPANY (COMID, COMNAME, CATE, PRICE, CALL_COUNT, SDATECHK) VALUES ('st01', '김밥천국', "
        "'ag01', 50000, 300, '0')",
        "INSERT INTO C_COMPANY (COMID, COMNAME, CATE) VALUES ('st02', '역삼 짜장명가', 'ag01')",
        "INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE) VALUES ('r1', '김기사', 'ag01')",
        "INSERT INTO C_DRIVER (D_ID, D_NAME, D_CATE) VALUES ('r2', '이기사', 'ag02')",
    };
    for (const QString &sql : rows)
        if (!live->exec(sql, reason))
            return false;
    // Sign-in happens only after every seed row is written.
    live->signIn(true, Agency);
    return true;
}

AgencyFixture::~AgencyFixture()
{
    // The middleware stops first, while the clock and presenter it may still use are set.
    live.reset();
    qx::setClock(nullptr);
    qx::setMessagePresenter(nullptr);
}

qx::agency::AgencySession AgencyFixture::session() const
{
    return {Agency, QStringLiteral("pw01"), Agency, QStringLiteral("강남대리점"), QStringLiteral("2"),
            QStringLiteral("4")};
}

qx::DeploymentSettings AgencyFixture::settings() const
{
    qx::DeploymentSettings s;
    s.webHost = QStringLiteral("web.test");
    s.webPort = 9090;
    return s;
}

QString AgencyFixture::at(int minutesAgo) const
{
    // The time is counted back from the held now. With now at 12:00:30, at(3) gives 11:57:30 of
    // the same day.
    return now.addSecs(-60 * minutesAgo).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int AgencyFixture::addOrder(int state, int minutesAgo, const QString &assignments)
{
    // Uids start at 1 and rise by one per call. The first order of a test is therefore the one the
    // UID 1 probes look at.
    const int uid = nextUid++;
    const QString sql = QStringLiteral(
        "INSERT INTO ORDERS (UID, WDATE, RECEIPT_TIME, STORE_ID, AGENCY_ID, ORDER_STATE, START_CUSTOM, "
        "ARRIVE_CUSTOM, ARRIVE_CUSTOM_ADDR, EM_TEL, DELIVERY_FEE, PRODUCT_FEE, ORDER_BUY_TYPE, "
        "ORDER_BUY_TYPE_REAL, ORDER_BUY_CASH) VALUES (%1, '%2', '%2', 'st01', 'ag01', %3, '김밥천국', '홍길동', "
        "'서울 강남구 역삼동 12', '01012345678', 3000, 15000, 1, 0, '0')")
                            .arg(QString::number(uid), at(minutesAgo), QString::number(state));
    // The result is not checked here; a failed insert only shows up as a warning.
    exec(sql);
    // The assignments run in a separate UPDATE after the insert, so they can override any column
    // the insert wrote.
    if (!assignments.isEmpty())
        exec(QStringLiteral("UPDATE ORDERS SET %1 WHERE UID = %2").arg(assignments).arg(uid));
    return uid;
}

bool AgencyFixture::exec(const QString &sql)
{
    QString error;
    const bool ok = live->exec(sql, &error);
    if (!ok)
        qWarning() << error;
    return ok;
}

QStringList AgencyFixture::probe(const QString &sql)
{
    QStringList rows;
    // The query is paged because the middleware pages every three rows. An unreadable answer gives
    // an empty list through valueOr.
    for (const QStringList &record : qx::readAnswer(context.requests.selectPages(sql)).valueOr({}))
        rows << record.join(QLatin1Char('/'));
    return rows;
}

QString AgencyFixture::orderInDatabase(int uid)
{
    // A single unpaged select. Only the first record is used, and the result is empty when there
    // is none.
    const qx::AnswerRecords answer = qx::readAnswer({context.requests.select(kOrderProbe.arg(uid))});
    return answer.valueOr({}).isEmpty() ? QString() : answer.valueOr({}).first().join(QLatin1Char('/'));
}
