/*
 * Builds a test middleware in steps. start creates the test database and its schema, keeps the
 * fingerprints of the test's probe statements, then starts a one-worker server that attached
 * contexts are pointed at. Rows are seeded straight into the database rather than through the
 * server, and sessions can be handed out without a login. On destruction the clients are
 * disconnected, the server is stopped and the firewall's record is checked against the probes.
 */
#include "live_middleware.h"

#include "servers/db/password_hash.h"

#include "core/program_context.h"
#include "servers/db/dialect/sql_shape.h"
#include "servers/db/schema.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/server_log.h"

#include <QHash>

#include "db_test_support.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

std::unique_ptr<LiveMiddleware> LiveMiddleware::start(const Options &options, QString *skipReason)
{
    // The constructor is private, so start is the only way to get an instance; any failing step
    // returns nullptr with the reason in *skipReason.
    std::unique_ptr<LiveMiddleware> live(new LiveMiddleware);
    live->m_db = qx::db::test::TestDatabase::create(qx::db::test::backendUnderTest(), skipReason);
    if (!live->m_db)
        return nullptr;
    if (!qx::db::createSchema(live->m_db->direct(), live->m_db->backend(), skipReason))
        return nullptr;

    qx::mw::setLogLevel(qx::mw::LogLevel::Warning);
    live->m_options = options;
    live->m_expectFirewallBreaches = options.expectFirewallBreaches;
    // Only the statement's shape fingerprint is kept, so a probe matches whatever values the test
    // puts into it later.
    for (const QString &probe : options.probes)
        live->m_probeFingerprints.insert(QString::fromStdString(qx::sql::shapeOf(probe.toStdString()).fingerprint));
    if (!live->startServer(QStringLiteral("live middleware test key"), skipReason))
        return nullptr;
    return live;
}

LiveMiddleware::~LiveMiddleware()
{
    for (qx::ProgramContext *client : std::as_const(m_clients)) {
        client->channel.SockDisconnect();
        client->session.token.clear();
    }
    stop();
    // m_server is null only when start gave up before startServer, and then there is no firewall
    // record to check.
    if (!m_server)
        return;
    const qx::mw::FirewallRecord &record = m_server->firewallRecord();
    // Passes when breaches were expected, or when the probe set contains the record's
    // fingerprints.
    if (!m_expectFirewallBreaches && !m_probeFingerprints.contains(record.fingerprints()))
        qFatal("the middleware's firewall caught %d statement(s): a statement not on the allow-list belongs in "
               "the named statements (core/statements) with the roles that send it; one without a session needs "
               "a login (or LiveMiddleware::signIn):\n%s",
               record.count(), qPrintable(record.recent().join(QLatin1Char('\n'))));
}

void LiveMiddleware::signIn(bool agency, const QString &loginId)
{
    signIn(agency ? qx::mw::SessionRole::Agency : qx::mw::SessionRole::Store, loginId);
}

void LiveMiddleware::signIn(qx::mw::SessionRole role, const QString &loginId)
{
    // attachClient must have run at least once; the first attached context gets the token.
    Q_ASSERT(!m_clients.isEmpty());
    signIn(*m_clients.first(), role, loginId);
}

void LiveMiddleware::signIn(qx::ProgramContext &context, qx::mw::SessionRole role, const QString &loginId)
{
    // The token comes from the server object itself, so no login request goes over the channel.
    context.session.token = m_server->sessionTokenFor(role, loginId);
}

qx::db::Backend LiveMiddleware::backend() const
{
    return m_db->backend();
}

namespace {

// The tables keep password hashes as the seed and qx_db write them; one
// hash per password text keeps the fixtures quick.
QVariant storedForm(const QString &column, const QVariant &value)
{
    if (column != QLatin1String("PASSWD") && column != QLatin1String("D_PWD"))
        return value;
    // The cache is static and shared by every instance in the process: ten fixtures with password
    // 1234 hash it once.
    static QHash<QString, QString> hashes;
    const QString password = value.toString();
    if (!hashes.contains(password))
        hashes.insert(password, qx::db::hashPassword(password));
    return hashes.value(password);
}

} // namespace

bool LiveMiddleware::insert(const QString &table, const QVariantMap &values, QString *error)
{
    // QVariantMap keys come sorted and values are bound in that same order, so {B:2, A:1} becomes
    // INSERT INTO T (A,B) VALUES (?,?) bound with 1 then 2; table and column names go into the
    // text, and only values are bound.
    const QStringList columns = values.keys();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query(m_db->direct());
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const QString &column : columns)
        query.addBindValue(storedForm(column, values.value(column)));
    if (query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

bool LiveMiddleware::exec(const QString &sql, QString *error)
{
    QSqlQuery query(m_db->direct());
    // Runs on the direct database connection, not through the middleware server.
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

bool LiveMiddleware::startServer(const QString &sessionKey, QString *error)
{
    qx::mw::ServerConfig config;
    config.sessionKey = sessionKey;
    config.firewallMode = m_options.protect ? qx::mw::FirewallMode::Protect : qx::mw::FirewallMode::Detect;
    config.host = QStringLiteral("127.0.0.1");
    // Port 0 lets the system choose a free port, which is read back after start.
    config.ports = {0};
    config.workers = 1;
    config.ioThreads = 1;
    config.pageSize = m_options.pageSize;
    qx::db::DbConfig db = m_db->config();
    db.dataStatementsOnly = true;
    db.statementTimeoutMs = config.statementTimeoutMs;
    m_server = std::make_unique<qx::mw::MiddlewareServer>(config, qx::mw::centralDbFactory(db));
    if (!m_server->start(error))
        return false;
    m_port = m_server->ports().first();
    return true;
}

bool LiveMiddleware::restartWithKey(const QString &sessionKey, QString *error)
{
    // The old server is destroyed before the new one is built; the clients' tokens are left as
    // they are.
    m_server.reset();
    if (!startServer(sessionKey, error))
        return false;
    for (qx::ProgramContext *client : std::as_const(m_clients))
        client->channel.setServer(QStringLiteral("127.0.0.1"), QString::number(m_port));
    return true;
}

void LiveMiddleware::stop()
{
    // The server object is kept, and the destructor still reads its firewall record.
    if (m_server)
        m_server->stop();
}

void LiveMiddleware::attachClient(qx::ProgramContext &context)
{
    // Attaching twice keeps one entry, so restartWithKey repoints each context once.
    if (!m_clients.contains(&context))
        m_clients << &context;
    context.channel.SockDisconnect();
    // Pages follow each other at once on loopback.
    context.channel.pagePauseMs = 0;
    // An empty slXmlName counts as no templates loaded; a context that already has templates keeps
    // them.
    if (context.templates.slXmlName.isEmpty())
        context.templates = qx::readTemplates(QStringLiteral(QX_DRDT_PATH));
    context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(m_port));
}
