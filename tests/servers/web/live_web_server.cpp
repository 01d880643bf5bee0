/*
 * start builds the fixture in order: a test database for the backend under test, then the schema
 * and demo data written through its direct connection, then a central-database handle for the
 * test's own statements, then a WebServer on port 0 with the test keys. A failure at any step
 * returns null. Server log lines are appended to m_log under m_logMutex, because the server may
 * call back from its own threads while the test calls logLines. Each request goes through a fresh
 * non-keep-alive httplib client that carries the current session token.
 */
#include "live_web_server.h"

#include "db_test_support.h"
#include "servers/db/korean_time.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"

#include <QDateTime>

namespace {

LiveWebServer::Answer answerOf(const httplib::Result &r)
{
    // A failed request has no response, so the status stays -1 and the body stays empty.
    if (!r)
        return {};
    return {r->status, QString::fromStdString(r->body)};
}

} // namespace

std::unique_ptr<LiveWebServer> LiveWebServer::start(QString *skipReason,
                                                    const std::function<void(qx::web::WebConfig &)> &tweak)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<LiveWebServer> live(new LiveWebServer);
    live->m_db = qx::db::test::TestDatabase::create(qx::db::test::backendUnderTest(), skipReason);
    if (!live->m_db)
        return nullptr;
    const qx::db::Backend backend = live->m_db->backend();
    if (!qx::db::createSchema(live->m_db->direct(), backend, skipReason)
        || !qx::db::seedDemoData(live->m_db->direct(), backend, qx::db::koreanNow(), skipReason))
        return nullptr;
    live->m_central = live->m_db->openCentral();

    qx::web::WebConfig config;
    // Port 0 lets the system choose the port; port() reads the bound one back from the server.
    config.port = 0;
    config.database = live->m_db->config();
    config.updateFolder = live->m_updates.path();
    config.geoApiKey = QString::fromLatin1(kGeoKey);
    config.threads = 2;
    config.sessionKey = kSessionKey;
    // tweak runs after every field above is set, so it can override any of them, including the
    // port and the session key.
    if (tweak)
        tweak(config);
    // The default token is the agency admin01's, signed with the same key the server is given.
    live->m_token = tokenFor(qx::mw::SessionRole::Agency, QStringLiteral("admin01")).toStdString();
    LiveWebServer *raw = live.get();
    // The callback keeps a raw pointer to the fixture. The destructor stops the server before any
    // member it writes to is destroyed.
    live->m_server = std::make_unique<qx::web::WebServer>(config, [raw](const QString &line) {
        QMutexLocker lock(&raw->m_logMutex);
        raw->m_log << line;
    });
    // Either a missing central handle or a failed server start ends the fixture with null.
    if (!live->m_central || !live->m_server->start(skipReason))
        return nullptr;
    return live;
}

QString LiveWebServer::tokenFor(qx::mw::SessionRole role, const QString &loginId)
{
    // The issue time is the current clock, so the token is good for an hour from now. The
    // credential version is empty.
    return qx::mw::SessionTokens(kSessionKey, 3600).issue(role, loginId, QString(), QDateTime::currentSecsSinceEpoch());
}

QStringList LiveWebServer::logLines() const
{
    QMutexLocker lock(&m_logMutex);
    return m_log;
}

LiveWebServer::~LiveWebServer()
{
    if (m_server)
        m_server->stop();
}

httplib::Client LiveWebServer::client() const
{
    httplib::Client c("127.0.0.1", port());
    // URL encoding is off, so paths and queries are sent exactly as the test writes them.
    c.set_url_encode(false);
    c.set_keep_alive(false);
    // With an empty token, no session header is sent at all.
    if (!m_token.empty())
        c.set_default_headers({{"X-QX-Session", m_token}});
    return c;
}

qx::db::QueryResult LiveWebServer::run(const QString &mssql)
{
    return m_central->run(mssql);
}

QList<QStringList> LiveWebServer::rows(const QString &mssql)
{
    const qx::db::QueryResult r = run(mssql);
    // A failure only produces a warning with the statement text; the failed result's rows are
    // still returned.
    if (!r.ok)
        qWarning("statement failed: %s\n%s", qPrintable(r.errorMessage), qPrintable(mssql));
    return r.rows.toLists();
}

QString LiveWebServer::value(const QString &mssql)
{
    const QList<QStringList> r = rows(mssql);
    // Empty when the statement returns no rows.
    return r.isEmpty() ? QString() : r.first().value(0);
}

QString LiveWebServer::insertOrder(int state)
{
    // States 5 to 8 get rider01 as the rider; every other state gets an empty RIDER_ID.
    const QString assigned = state >= 5 && state <= 8 ? QStringLiteral("rider01") : QString();
    const qx::db::QueryResult r = run(
        QStringLiteral("INSERT INTO ORDERS (SOLE_AGENCY_ID, AGENCY_ID, STORE_ID, ARRIVE_CUSTOM_ADDR, ORDER_STATE, "
                       "RIDER_ID, DELIVERY_FEE, PRODUCT_FEE, RECEIPT_TIME) "
                       "VALUES ('qxsole', 'admin01', 'demo01', N'서울특별시 강남구 테헤란로 110', %1, '%2', 3500, 12000, getdate())")
            .arg(QString::number(state), assigned));
    if (!r.ok)
        qWarning("insert failed: %s", qPrintable(r.errorMessage));
    // The new UID is read back as the largest UID, which matches the inserted row only while no
    // other insert runs in between.
    return value(QStringLiteral("SELECT MAX(UID) FROM ORDERS"));
}

LiveWebServer::Answer LiveWebServer::post(const std::string &path, const std::string &form)
{
    return answerOf(client().Post(path.c_str(), form, "application/x-www-form-urlencoded"));
}

LiveWebServer::Answer LiveWebServer::get(const std::string &pathAndQuery)
{
    return answerOf(client().Get(pathAndQuery.c_str()));
}
