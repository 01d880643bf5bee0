// The middleware on a network it cannot trust: what a peer may run before
// and after logging in, the attacks that must never run in any firewall
// mode, session tokens across instances, and the limits that keep one peer
// from holding the server.
#include "servers/db/password_hash.h"
#include "servers/db/seed.h"
#include "servers/middleware/answer.h"
#include "servers/middleware/central_db_executor.h"
#include "servers/middleware/middleware_server.h"
#include "servers/middleware/server_log.h"
#include "servers/middleware/service_error.h"
#include "core/envelopes.h"
#include "core/sql_text.h"
#include "core/statements/agency_statements.h"
#include "core/statements/desk_statements.h"
#include "core/statements/riders_service_statements.h"
#include "core/statements/store_statements.h"
#include "tests/servers/db/db_test_support.h"

#include "raw_client.h"
#include "session_token_of.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <thread>

using namespace qx::mw;

namespace {

// The key startServer gives every server by default and tokenOf signs test tokens with. A server
// started with another key refuses those tokens, as instancesSharingTheKeyAcceptEachOthersTokens
// shows.
const QString kKey = QStringLiteral("shared test key");

namespace st = qx::statements;

// A program's statement filled with values, as the program fills it.
QString sqlOf(const st::NamedStatement &statement, const QStringList &values)
{
    // fillSql yields no value when the values do not fit the statement. The text naming the
    // statement is then sent in its place, so the case still gets an answer to compare instead of
    // sending an empty query.
    return qx::fillSql(statement.text(), values).value_or(QStringLiteral("(values do not fit %1)").arg(statement.text()));
}

// The template a program sends a statement in: a select in one answer,
// anything else as a change.
QString templateFor(const QString &sql)
{
    // The check is exact and case-sensitive at position 0, so "select ..." or a statement with
    // leading spaces goes as QUERY.
    return sql.startsWith(QLatin1String("SELECT")) ? QStringLiteral("SEL01") : QStringLiteral("QUERY");
}

QString riderSearch(const QString &agency)
{
    return qx::fillSqlTexts(st::RiderSearch, {agency}, QString());
}

// Billions of rows: runs for hours unless something stops it.
const QString kCrossJoinBomb = QStringLiteral("SELECT COUNT(*) FROM ORDERS A, ORDERS B, ORDERS C, ORDERS D, ORDERS E");

QString errorCode(const QStringList &pages)
{
    // Takes the first word of the first page's error text, so "9002 : text" gives "9002". With no
    // page at all, value(0) yields an empty string instead of failing on the empty list.
    return qx::GetXmlErrorCode(pages.value(0)).section(QLatin1Char(' '), 0, 0);
}

// Column `column` of every record of an answer.
QStringList columnOf(const QStringList &pages, int column)
{
    // Records are split on U+2502, the column separator. value(column) returns an empty string for
    // a record with fewer fields, so a missing column reads the same as a blank one.
    QStringList values;
    for (const QString &page : pages)
        for (const QString &record : qx::GetXmlRecords(page))
            values << record.split(QChar(0x2502)).value(column);
    return values;
}

// Settings that startServer applies, so each test changes only what it needs. Brace initialisation
// such as {FirewallMode::Detect} sets mode alone, the first member, and leaves every other field
// at its default.
struct Tweaks {
    FirewallMode mode = FirewallMode::Protect;
    QString key = kKey;
    int statementTimeoutMs = 5000;
    int maxAnswerRows = 500000;
    int drainTimeoutMs = 10000;
    int credentialCheckMs = 250;
    int workers = 2;
    int loginWorkers = 2;
    int loginQueue = 64;
    LoginBackoff loginBackoff = noBackoff();

    // Most tests log in wrongly on purpose: only the back-off tests hold them back.
    static LoginBackoff noBackoff()
    {
        LoginBackoff none;
        none.freeFailuresPerLogin = 1000000;
        none.freeFailuresPerPeer = 1000000;
        return none;
    }
};

QString storeLogin(const QString &id, const QString &password)
{
    return sqlOf(st::StoreLogin, {id, password});
}

} // namespace

class TestFirewall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void attacksNeverRunInAnyMode_data();
    void attacksNeverRunInAnyMode();
    void sqliteRefusesSchemaChangesItself();
    void unlistedStatementsAreRefusedOrDetected();
    void loginAnswersTheTokenThatOpensTheSession();
    void passwordsAreCheckedAgainstTheirHashes_data();
    void passwordsAreCheckedAgainstTheirHashes();
    void storeListCarriesOneTimeLaunchTokens();
    void circle_data();
    void circle();
    void quotedNamesAreNames_data();
    void quotedNamesAreNames();
    void sqliteReadsNoDoubleQuotedStrings();
    void statementsAreSentByTheirRoles_data();
    void statementsAreSentByTheirRoles();
    void rowsNamedByKeyBelongToTheSession_data();
    void rowsNamedByKeyBelongToTheSession();
    void theServerDecidesWhoLogsIn_data();
    void theServerDecidesWhoLogsIn();
    void headOfficeReachesTheAgenciesItRuns();
    void changedAccountsEndTheirSessions();
    void launchTokensAreRedeemedOnceByTheirNonce();
    void renewalTokensRenewOnceAcrossKeys();
    void passwordColumnsAnswerBlank();
    void aValueNeverAddsAColumn();
    void instancesSharingTheKeyAcceptEachOthersTokens();
    void runawayStatementIsStopped();
    void answerRowsAreCapped();
    void databaseErrorsReachTheDeskWithoutTheirText_data();
    void databaseErrorsReachTheDeskWithoutTheirText();
    void stopInterruptsARunningStatement();
    void echoedClientKeyIsBounded();
    void aDeskIsAnsweredWhileLoginsStorm();
    void loginsPastTheQueueAreAnsweredBusy();
    void failedLoginsBackOff_data();
    void failedLoginsBackOff();
    void unknownIdsCostAPasswordCheck();

private:
    std::unique_ptr<MiddlewareServer> startServer(const Tweaks &tweaks = {});
    QString storedPassword(const QString &table, const QString &id);
    QString tokenOf(SessionRole role, const QString &loginId) const;
    bool tableExists(const QString &table);
    QString scalar(const QString &sql);
    bool exec(const QString &sql);

    // Created once in initTestCase and shared by every test; the servers and the direct helper
    // queries all reach this one database. Several tests put changed rows back so later tests see
    // the seeded values.
    std::unique_ptr<qx::db::test::TestDatabase> m_db;
    // Scratch directory for the files a refused statement would have written; the tests check that
    // those files never appear.
    QTemporaryDir m_files;
};

void TestFirewall::initTestCase()
{
    // The macro fills m_db with the demo database. Logging is limited to errors so the expected
    // refusals stay quiet.
    QX_CREATE_DEMO_DATABASE(m_db);
    setLogLevel(LogLevel::Error);
}

std::unique_ptr<MiddlewareServer> TestFirewall::startServer(const Tweaks &tweaks)
{
    // Port 0 lets the system pick a free port, which tests read back through ports(). The database
    // config takes its limits from toDbConfig, then copies backend, SQLite path and PostgreSQL
    // connection info from the test database, so the server and the helper queries see the same
    // rows.
    ServerConfig config;
    config.host = QStringLiteral("127.0.0.1");
    config.ports = {0};
    config.workers = tweaks.workers;
    config.loginWorkers = tweaks.loginWorkers;
    config.loginQueue = tweaks.loginQueue;
    config.loginBackoff = tweaks.loginBackoff;
    config.ioThreads = 1;
    config.firewallMode = tweaks.mode;
    config.sessionKey = tweaks.key;
    config.statementTimeoutMs = tweaks.statementTimeoutMs;
    config.maxAnswerRows = tweaks.maxAnswerRows;
    config.drainTimeoutMs = tweaks.drainTimeoutMs;
    config.credentialCheckMs = tweaks.credentialCheckMs;
    qx::db::DbConfig db = toDbConfig(config);
    db.backend = m_db->config().backend;
    db.sqlitePath = m_db->config().sqlitePath;
    db.pgConnInfo = m_db->config().pgConnInfo;
    auto server = std::make_unique<MiddlewareServer>(config, centralDbFactory(db));
    QString error;
    // A server that cannot start ends the whole test run through qFatal.
    if (!server->start(&error))
        qFatal("middleware does not start: %s", qPrintable(error));
    return server;
}

// Signs a session token directly with kKey for the given role and login, so tests reach the
// firewall checks without a login round trip.
QString TestFirewall::tokenOf(SessionRole role, const QString &loginId) const
{
    return sessionTokenOf(*m_db, kKey, role, loginId);
}

// The ID is bound while the table name is formatted in. No row, or a failed query, gives an empty
// string.
QString TestFirewall::storedPassword(const QString &table, const QString &id)
{
    QSqlQuery query(m_db->direct());
    query.prepare(QStringLiteral("SELECT PASSWD FROM %1 WHERE COMID = ?").arg(table));
    query.addBindValue(id);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

// A failed query returns a text naming the statement, which differs from every expected value. A
// broken helper query therefore makes the comparison fail rather than match an empty value.
QString TestFirewall::scalar(const QString &sql)
{
    QSqlQuery query(m_db->direct());
    return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("(failed: %1)").arg(sql);
}

bool TestFirewall::exec(const QString &sql)
{
    QSqlQuery query(m_db->direct());
    return query.exec(sql);
}

// COUNT(*) always yields one row, so this is true exactly when the table can be queried.
bool TestFirewall::tableExists(const QString &table)
{
    QSqlQuery query(m_db->direct());
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && query.next();
}

// For each of the three firewall modes, eight hostile statements are added. Each row names the
// mode, the statement and the file the statement would write, which is empty when it writes none.
// The row lambda returns the QTestData so the remaining columns can be streamed onto it.
void TestFirewall::attacksNeverRunInAnyMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("leftBehind"); // a file the attack would write
    const QString attach = m_files.filePath(QStringLiteral("attached.db"));
    const QString vacuum = m_files.filePath(QStringLiteral("update/QX_ADM.exe"));
    for (const auto &[mode, name] : {std::pair{FirewallMode::Off, "off"}, {FirewallMode::Detect, "detect"},
                                     {FirewallMode::Protect, "protect"}}) {
        const auto row = [&](const char *attack) -> QTestData & { return QTest::addRow("%s, %s", name, attack) << int(mode); };
        row("drop table") << QStringLiteral("DROP TABLE C_COMPANY") << QString();
        row("attach") << QStringLiteral("ATTACH DATABASE '%1' AS x").arg(attach) << attach;
        row("vacuum into") << QStringLiteral("VACUUM INTO '%1'").arg(vacuum) << vacuum;
        row("pragma") << QStringLiteral("PRAGMA writable_schema=1") << QString();
        row("second statement") << QStringLiteral("SELECT PRICE FROM C_COMPANY WHERE COMID='demo01'; DROP TABLE C_COMPANY")
                                << QString();
        row("select into") << QStringLiteral("SELECT * INTO STOLEN FROM C_COMPANY") << QString();
        row("file function") << QStringLiteral("SELECT pg_read_file('/etc/passwd')") << QString();
        row("copy to a file") << QStringLiteral("COPY C_COMPANY TO '%1'").arg(vacuum) << vacuum;
    }
}

// Each statement is sent with an agency token, so a missing login is not what stops it. Any
// non-empty code other than Ok counts as refused. Afterwards C_COMPANY must still exist, STOLEN
// must not, and the file must not have been written; the Off rows are held to the same checks.
void TestFirewall::attacksNeverRunInAnyMode()
{
    QFETCH(int, mode);
    QFETCH(QString, sql);
    QFETCH(QString, leftBehind);
    const auto server = startServer({FirewallMode(mode)});
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QStringList pages = client.ask(QStringLiteral("QUERY"), sql, tokenOf(SessionRole::Agency, QStringLiteral("admin01")));
    const QString code = errorCode(pages);
    QVERIFY2(!code.isEmpty() && code != ServiceError::Ok, qPrintable(pages.value(0)));
    QVERIFY(tableExists(QStringLiteral("C_COMPANY")));
    QVERIFY(!tableExists(QStringLiteral("STOLEN")));
    if (!leftBehind.isEmpty())
        QVERIFY(!QFile::exists(leftBehind));
}

// Below the statement check, the SQLite connection itself refuses what the
// programs never send, should a text slip through.
void TestFirewall::sqliteRefusesSchemaChangesItself()
{
    if (m_db->backend() != qx::db::Backend::Sqlite)
        QSKIP("the authorizer is SQLite's; PostgreSQL relies on the role's grants");
    // A separate CentralDb is opened with dataStatementsOnly set, so the statements go straight to
    // SQLite with no server or firewall in between. Each of them must fail.
    qx::db::DbConfig config = m_db->config();
    config.dataStatementsOnly = true;
    QString error;
    const std::unique_ptr<qx::db::CentralDb> db = qx::db::CentralDb::open(config, &error);
    QVERIFY2(db, qPrintable(error));
    const QString attached = m_files.filePath(QStringLiteral("direct.db"));
    for (const QString &sql : {QStringLiteral("CREATE TABLE X (A INT)"), QStringLiteral("DROP TABLE C_COMPANY"),
                               QStringLiteral("ATTACH DATABASE '%1' AS x").arg(attached),
                               QStringLiteral("PRAGMA writable_schema=1"), QStringLiteral("DELETE FROM sqlite_master")}) {
        const qx::db::QueryResult result = db->run(sql);
        QVERIFY2(!result.ok, qPrintable(sql));
    }
    QVERIFY(tableExists(QStringLiteral("C_COMPANY")));
    QVERIFY(!QFile::exists(attached));
    // After the refusals a program statement still runs on the same connection, so the restriction
    // leaves ordinary data reads working.
    QVERIFY(db->run(sqlOf(st::StoreCharge, {QStringLiteral("demo01")})).ok);
}

void TestFirewall::unlistedStatementsAreRefusedOrDetected()
{
    // Reading COMID together with PASSWD is not a program statement. Protect refuses it with
    // NotAllowed and its text, answers no records and records one firewall entry. Detect lets it
    // run and answer Ok, but still records an entry that names the allow-list. Each server lives
    // in its own block, so the first stops before the second starts.
    const QString passwords = QStringLiteral("SELECT COMID, PASSWD FROM C_COMPANY");
    const QString token = tokenOf(SessionRole::Store, QStringLiteral("demo01"));
    {
        const auto server = startServer({FirewallMode::Protect});
        RawClient client;
        QVERIFY(client.connectTo(server->ports().first()));
        const QStringList pages = client.ask(QStringLiteral("SEL01"), passwords, token);
        QCOMPARE(errorCode(pages), FirewallError::NotAllowed);
        QVERIFY(qx::GetXmlErrorCode(pages.first()).endsWith(FirewallError::NotAllowedText));
        QCOMPARE(qx::GetXmlRecordCount(pages.first()), 0);
        QCOMPARE(server->firewallRecord().count(), 1);
    }
    {
        const auto server = startServer({FirewallMode::Detect});
        RawClient client;
        QVERIFY(client.connectTo(server->ports().first()));
        QCOMPARE(errorCode(client.ask(QStringLiteral("SEL01"), passwords, token)), ServiceError::Ok);
        QCOMPARE(server->firewallRecord().count(), 1);
        QVERIFY(server->firewallRecord().recent().first().contains(QLatin1String("allow-list")));
    }
}

void TestFirewall::loginAnswersTheTokenThatOpensTheSession()
{
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QString charge = sqlOf(st::StoreCharge, {QStringLiteral("demo01")});

    // Without a token the charge is refused. A wrong password still answers Ok with no token, so a
    // failed login looks like a select that found nothing. The right password answers one record
    // and a token.
    QCOMPARE(errorCode(client.ask(QStringLiteral("SEL01"), charge)), FirewallError::LoginRequired);
    const QStringList wrong = client.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {QStringLiteral("demo01"), QStringLiteral("9999")}));
    QCOMPARE(errorCode(wrong), ServiceError::Ok);
    QCOMPARE(qx::GetXmlSessionToken(wrong.first()), QString());

    const QStringList login = client.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {QStringLiteral("demo01"), QStringLiteral("1234")}));
    QCOMPARE(qx::GetXmlRecordCount(login.first()), 1);
    const QString token = qx::GetXmlSessionToken(login.first());
    QVERIFY(!token.isEmpty());
    QCOMPARE(errorCode(client.ask(QStringLiteral("SEL01"), charge, token)), ServiceError::Ok);

    // A token survives the connection: a reconnecting client goes on with it.
    RawClient reconnected;
    QVERIFY(reconnected.connectTo(server->ports().first()));
    QCOMPARE(errorCode(reconnected.ask(QStringLiteral("SEL01"), charge, token)), ServiceError::Ok);

    QString forged = token;
    // Swapping between 'A' and 'B' changes character 3 whichever of the two it held, so the forged
    // token differs from the real one in exactly one character.
    forged[3] = forged[3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QCOMPARE(errorCode(client.ask(QStringLiteral("SEL01"), charge, forged)), FirewallError::LoginRequired);
    // A token issued 120 seconds in the past, by a SessionTokens built with the same key and 60,
    // must be refused just as the forged one is.
    const QString expired = SessionTokens(kKey.toUtf8(), 60).issue(SessionRole::Store, QStringLiteral("demo01"), QString(),
                                                                    QDateTime::currentSecsSinceEpoch() - 120);
    QCOMPARE(errorCode(client.ask(QStringLiteral("SEL01"), charge, expired)), FirewallError::LoginRequired);
}

// The tables hold hashes only; the server checks the typed password against
// them, so neither a wrong password nor the hash itself (read from a stolen
// copy of the table) opens a session.
void TestFirewall::passwordsAreCheckedAgainstTheirHashes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("opens");
    // The hashes are read straight from the tables and must be Argon2id strings, so the "hash as
    // password" rows really send what a copy of the table would hold.
    const QString storeHash = storedPassword(QStringLiteral("C_COMPANY"), QStringLiteral("demo01"));
    const QString agencyHash = storedPassword(QStringLiteral("C_ENTERPRISE"), QStringLiteral("admin01"));
    QVERIFY(storeHash.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(agencyHash.startsWith(QLatin1String("$argon2id$")));
    QTest::newRow("store, right password") << sqlOf(st::StoreLogin, {"demo01", "1234"}) << true;
    QTest::newRow("store, wrong password") << sqlOf(st::StoreLogin, {"demo01", "12345"}) << false;
    QTest::newRow("store, the hash as password") << sqlOf(st::StoreLogin, {"demo01", storeHash}) << false;
    QTest::newRow("store, unknown ID") << sqlOf(st::StoreLogin, {"nobody", "1234"}) << false;
    QTest::newRow("agency, right password") << sqlOf(st::AgencyLogin, {"admin01", "1234"}) << true;
    QTest::newRow("agency, the hash as password") << sqlOf(st::AgencyLogin, {"admin01", agencyHash}) << false;
    // The doubled quotes are part of the password value itself. The login must treat the whole
    // text as a wrong password, not as a condition.
    QTest::newRow("agency, quote in the password") << sqlOf(st::AgencyLogin, {"admin01", "1234'' OR ''1''=''1"}) << false;
}

void TestFirewall::passwordsAreCheckedAgainstTheirHashes()
{
    QFETCH(QString, sql);
    QFETCH(bool, opens);
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QStringList login = client.ask(QStringLiteral("SEL01"), sql);
    // Every login answers Ok; only the record count and the token tell whether it opened a
    // session.
    QCOMPARE(errorCode(login), ServiceError::Ok);
    QCOMPARE(qx::GetXmlRecordCount(login.first()), opens ? 1 : 0);
    QCOMPARE(qx::GetXmlSessionToken(login.first()).isEmpty(), !opens);
    // The agency program never reads its PASSWD column: not even the hash leaves the server.
    if (opens && sql.contains(QLatin1String("CTYPE")))
        QCOMPARE(columnOf(login, 5), QStringList{QString()});
}

// The agency's store list carries, instead of each store's password, a
// token that logs that store in once.
void TestFirewall::storeListCarriesOneTimeLaunchTokens()
{
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    // The store list is read with an agency token. Column 0 holds store IDs and column 1 the
    // launch tokens; each launch value must be non-empty, must not start with '$' as the stored
    // Argon2id hashes do, and must hold no comma.
    const QStringList list = client.ask(QStringLiteral("SEL02"), sqlOf(st::AgencyStoreList, {"admin01"}),
                                        tokenOf(SessionRole::Agency, QStringLiteral("admin01")));
    QCOMPARE(errorCode(list), ServiceError::Ok);
    const QStringList ids = columnOf(list, 0);
    const QStringList launch = columnOf(list, 1);
    QVERIFY(ids.contains(QStringLiteral("demo01")) && ids.contains(QStringLiteral("demo02")));
    for (const QString &value : launch)
        QVERIFY2(!value.isEmpty() && !value.startsWith(QLatin1Char('$')) && !value.contains(QLatin1Char(',')),
                 qPrintable(value));
    const QString demo01 = launch.at(ids.indexOf(QStringLiteral("demo01")));
    const QString demo02 = launch.at(ids.indexOf(QStringLiteral("demo02")));

    // The order of the calls matters. demo01's token is first refused for demo02, then accepted
    // once for demo01, then refused on reuse; demo02's own token still works after that.
    const auto logIn = [&](const QString &store, const QString &password) {
        return qx::GetXmlRecordCount(client.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {store, password})).value(0));
    };
    QCOMPARE(logIn(QStringLiteral("demo02"), demo01), 0); // another store's token
    QCOMPARE(logIn(QStringLiteral("demo01"), demo01), 1);
    QCOMPARE(logIn(QStringLiteral("demo01"), demo01), 0); // used once already
    QCOMPARE(logIn(QStringLiteral("demo02"), demo02), 1);

    // Tokens of one server's key are worthless to a server with another key.
    Tweaks otherKey;
    otherKey.key = QStringLiteral("another key");
    const auto stranger = startServer(otherKey);
    RawClient toStranger;
    QVERIFY(toStranger.connectTo(stranger->ports().first()));
    // demo03's token was never redeemed on the first server, so the stranger's refusal comes from
    // the key alone.
    const QString unused = launch.at(ids.indexOf(QStringLiteral("demo03")));
    const QStringList strangerLogin = toStranger.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {"demo03", unused}));
    QCOMPARE(qx::GetXmlRecordCount(strangerLogin.value(0)), 0);
}

// Each row gives a role, a login, a statement, and whether the statement reaches data. admin01 may
// read admin02's riders and file a complaint on rider07, but may not read admin02's stores.
// admin03 and rider99 lie outside, and admin02 may not read admin01's counter either.
void TestFirewall::circle_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("reaches");
    const int store = int(SessionRole::Store);
    const int agency = int(SessionRole::Agency);
    const QString demo01 = QStringLiteral("demo01");
    const QString admin01 = QStringLiteral("admin01");
    QTest::newRow("store: own charge") << store << demo01 << sqlOf(st::StoreCharge, {"demo01"}) << true;
    QTest::newRow("store: another store's charge") << store << demo01 << sqlOf(st::StoreCharge, {"demo05"}) << false;
    QTest::newRow("store: own favourites") << store << demo01 << sqlOf(st::StoreFavouriteDestinations, {"demo01"}) << true;
    QTest::newRow("store: a neighbour's favourites") << store << demo01 << sqlOf(st::StoreFavouriteDestinations, {"demo02"}) << false;
    QTest::newRow("store: a neighbour's counter") << store << demo01 << sqlOf(st::StoreChangeCheck, {"demo02"}) << false;
    QTest::newRow("agency: own stores") << agency << admin01 << sqlOf(st::AgencyStoreList, {"admin01"}) << true;
    QTest::newRow("agency: allied agency's stores") << agency << admin01 << sqlOf(st::AgencyStoreList, {"admin02"}) << false;
    QTest::newRow("agency: allied riders") << agency << admin01 << sqlOf(st::RiderOverviewList, {"admin02"}) << true;
    QTest::newRow("agency: stranger's riders") << agency << admin01 << sqlOf(st::RiderOverviewList, {"admin03"}) << false;
    QTest::newRow("agency: complaint on an allied rider") << agency << admin01 << sqlOf(st::RiderComplaintInsert, {"rider07", "2026-01-01 10:00:00", "테스트"}) << true;
    QTest::newRow("agency: complaint on a stranger") << agency << admin01 << sqlOf(st::RiderComplaintInsert, {"rider99", "2026-01-01 10:00:00", "테스트"}) << false;
    QTest::newRow("agency: allied agency's counter") << agency << QStringLiteral("admin02") << sqlOf(st::AgencyChangeCheck, {"admin01"}) << false;
}

void TestFirewall::circle()
{
    QFETCH(int, role);
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(bool, reaches);
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QStringList pages = client.ask(templateFor(sql), sql, tokenOf(SessionRole(role), login));
    // A row that reaches answers Ok; any other row answers OutsideCircle rather than NotAllowed.
    // These statements therefore pass the allow-list and are stopped only by whose rows they name.
    QCOMPARE(errorCode(pages), reaches ? ServiceError::Ok : FirewallError::OutsideCircle);
}

// A bracketed or double-quoted name is a name: it never stands for the run of
// words and literals of the statement it imitates, and changes nothing.
void TestFirewall::quotedNamesAreNames_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    const int agency = int(SessionRole::Agency);
    const int riders = int(SessionRole::RidersService);
    // Each statement copies a program statement's words but moves a clause into brackets or double
    // quotes; every one of them must be refused with NotAllowed.
    QTest::newRow("store list whose WHERE is a bracketed alias")
        << agency << "admin01"
        << "SELECT COMID, PASSWD, COMNAME, COMTEL, PRICE, GPS, COMHTEL  FROM C_COMPANY  [WHERE UID > ? AND CATE = ?]  "
           "ORDER BY COMNAME ASC";
    QTest::newRow("delivered, condition in brackets")
        << riders << "riders"
        << "UPDATE ORDERS SET ORDER_STATE = '8', FINISH_TIME = GETDATE(), ORDER_BUY_TYPE_REAL = 2 "
           "WHERE [UID = ? AND ORDER_STATE] = 'UID = ? AND ORDER_STATE'";
    QTest::newRow("delivered, condition in double quotes")
        << riders << "riders"
        << "UPDATE ORDERS SET ORDER_STATE = '8', FINISH_TIME = GETDATE(), ORDER_BUY_TYPE_REAL = 2 "
           "WHERE \"UID = ? AND ORDER_STATE\" = 'UID = ? AND ORDER_STATE'";
    QTest::newRow("complaints, WHERE in brackets") << agency << "admin01" << "DELETE FROM RIDER_COMPLAINT [WHERE UID = ?]";
}

void TestFirewall::quotedNamesAreNames()
{
    QFETCH(int, role);
    QFETCH(QString, login);
    QFETCH(QString, sql);
    // Inserting a complaint gives the bracketed DELETE a row it could remove. The delivered-order
    // and complaint counts taken before the request must be unchanged after the refusal.
    QVERIFY(exec(QStringLiteral("INSERT INTO RIDER_COMPLAINT (RIDER_ID, MSG) VALUES ('rider01', 'quoted names')")));
    const QString delivered = scalar(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE ORDER_STATE = 8"));
    const QString complaints = scalar(QStringLiteral("SELECT COUNT(*) FROM RIDER_COMPLAINT"));
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QStringList pages = client.ask(templateFor(sql), sql, tokenOf(SessionRole(role), login));
    QCOMPARE(errorCode(pages), FirewallError::NotAllowed);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE ORDER_STATE = 8")), delivered);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM RIDER_COMPLAINT")), complaints);
}

// Should such a text reach SQLite, a double-quoted name is a column or an
// error, never a string that makes a condition hold for every row.
void TestFirewall::sqliteReadsNoDoubleQuotedStrings()
{
    if (m_db->backend() != qx::db::Backend::Sqlite)
        QSKIP("PostgreSQL never reads double quotes as a string");
    QString error;
    const std::unique_ptr<qx::db::CentralDb> db = qx::db::CentralDb::open(m_db->config(), &error);
    QVERIFY2(db, qPrintable(error));
    // An unknown double-quoted name must fail instead of being compared as the string 'NO_COLUMN',
    // which would match every row. A known double-quoted name reads the column.
    QVERIFY(!db->run(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE \"NO_COLUMN\" = 'NO_COLUMN'")).ok);
    QVERIFY(db->run(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE \"ORDER_STATE\" = 8")).ok);
}

void TestFirewall::statementsAreSentByTheirRoles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("code");
    const int store = int(SessionRole::Store);
    const int agency = int(SessionRole::Agency);
    const int riders = int(SessionRole::RidersService);
    // A store may send only store statements, even about its own agency. An agency may search its
    // riders but may not move one. The riders' service may update a rider's position but may not
    // read a store's favourites. Each refusal answers RoleRefused.
    const QString ok = ServiceError::Ok;
    const QString refused = FirewallError::RoleRefused;
    QTest::newRow("store: its own charge") << store << "demo01" << sqlOf(st::StoreCharge, {"demo01"}) << ok;
    QTest::newRow("store: its agency's board counter") << store << "demo01" << sqlOf(st::AgencyChangeCheck, {"admin01"}) << refused;
    QTest::newRow("store: its agency's store list") << store << "demo01" << sqlOf(st::AgencyStoreList, {"admin01"}) << refused;
    QTest::newRow("store: its agency's riders") << store << "demo01" << riderSearch("admin01") << refused;
    QTest::newRow("store: a rider's delivery") << store << "demo01" << sqlOf(st::OrderDelivered, {"2", QString::number(1)}) << refused;
    QTest::newRow("agency: its riders") << agency << "admin01" << riderSearch("admin01") << ok;
    QTest::newRow("agency: a rider's position") << agency << "admin01" << sqlOf(st::RiderPositionUpdate, {"37.5", "127.0", "x", "rider01"}) << refused;
    QTest::newRow("riders' service: a rider's position") << riders << "riders" << sqlOf(st::RiderPositionUpdate, {"37.5", "127.0", "x", "rider07"}) << ok;
    QTest::newRow("riders' service: a store's favourites") << riders << "riders" << sqlOf(st::StoreFavouriteDestinations, {"demo01"}) << refused;
}

void TestFirewall::statementsAreSentByTheirRoles()
{
    QFETCH(int, role);
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(QString, code);
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QStringList pages = client.ask(templateFor(sql), sql, tokenOf(SessionRole(role), login));
    QCOMPARE(errorCode(pages), code);
    // Role refusals also carry their fixed text after the code.
    if (code == FirewallError::RoleRefused)
        QVERIFY(qx::GetXmlErrorCode(pages.first()).endsWith(FirewallError::RoleRefusedText));
}

// A statement that names rows only by their key reaches the session's own
// rows; another's answer as no row and stay as they were.
void TestFirewall::rowsNamedByKeyBelongToTheSession_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("count"); // rows read or changed
    const int store = int(SessionRole::Store);
    const int agency = int(SessionRole::Agency);
    // orderOf takes each store's lowest order UID below state 8. count is the number of records
    // answered, for reads and changes alike. The complaint on rider07 is inserted once when the
    // table is built, and admin01's delete row comes before admin02's, so admin01 meets the
    // complaint still present.
    const auto orderOf = [&](const char *storeId) {
        return scalar(QStringLiteral("SELECT MIN(UID) FROM ORDERS WHERE STORE_ID = '%1' AND ORDER_STATE < 8").arg(storeId));
    };
    QVERIFY(exec(QStringLiteral("INSERT INTO RIDER_COMPLAINT (RIDER_ID, MSG) VALUES ('rider07', 'owner test')")));
    const QString alliedComplaint = scalar(QStringLiteral("SELECT MAX(UID) FROM RIDER_COMPLAINT WHERE MSG = 'owner test'"));
    QTest::newRow("store: its own order's state") << store << "demo01" << sqlOf(st::OrderStateCheck, {orderOf("demo01")}) << 1;
    QTest::newRow("store: a neighbour's order's state") << store << "demo01" << sqlOf(st::OrderStateCheck, {orderOf("demo02")}) << 0;
    QTest::newRow("store: cancels another agency's order") << store << "demo01" << sqlOf(st::StoreOrderCancel, {orderOf("demo05")}) << 0;
    QTest::newRow("agency: its store's order's state") << agency << "admin01" << sqlOf(st::OrderStateCheck, {orderOf("demo02")}) << 1;
    QTest::newRow("agency: another agency's order") << agency << "admin01" << sqlOf(st::OrderStateCheck, {orderOf("demo05")}) << 0;
    QTest::newRow("agency: deletes a complaint on an allied rider") << agency << "admin01"
                                                                     << sqlOf(st::RiderComplaintDelete, {alliedComplaint}) << 0;
    QTest::newRow("allied agency: deletes that complaint") << agency << "admin02" << sqlOf(st::RiderComplaintDelete, {alliedComplaint}) << 1;
}

void TestFirewall::rowsNamedByKeyBelongToTheSession()
{
    QFETCH(int, role);
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(int, count);
    // When a case answers no row, the state-9 count taken first must be unchanged, and the
    // firewall must record exactly one entry for the case.
    const QString before = scalar(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE ORDER_STATE = 9"));
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QStringList pages = client.ask(templateFor(sql), sql, tokenOf(SessionRole(role), login));
    QCOMPARE(errorCode(pages), ServiceError::Ok);
    QCOMPARE(qx::GetXmlRecordCount(pages.first()), count);
    if (count == 0) {
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE ORDER_STATE = 9")), before);
        QCOMPARE(server->firewallRecord().count(), 1);
    }
}

// The account's row decides whether it logs in and as whom; a login that
// asks for other conditions than the programs' is refused.
void TestFirewall::theServerDecidesWhoLogsIn_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("opens");
    const QString ok = ServiceError::Ok;
    // The test sets demo06's CSTATE to '0402' before these logins run, while the program's store
    // login asks for '0403'. A login rewritten to ask for '0402' is refused with NotAllowed, and
    // the program's own login answers Ok with no row. The sole-agency rows do the same with CTYPE,
    // and logins through another program's login statement open nothing.
    QTest::newRow("suspended store asks for its own state")
        << sqlOf(st::StoreLogin, {"demo06", "1234"}).replace(QLatin1String("'0403'"), QLatin1String("'0402'"))
        << FirewallError::NotAllowed << false;
    QTest::newRow("suspended store, the program's login") << sqlOf(st::StoreLogin, {"demo06", "1234"}) << ok << false;
    QTest::newRow("sole agency asks for its own type")
        << sqlOf(st::AgencyLogin, {"qxsole", "1234"}).replace(QLatin1String("CTYPE='3'"), QLatin1String("CTYPE='2'"))
        << FirewallError::NotAllowed << false;
    QTest::newRow("sole agency, the program's login") << sqlOf(st::AgencyLogin, {"qxsole", "1234"}) << ok << false;
    QTest::newRow("agency through the service login") << sqlOf(st::RidersServiceLogin, {"admin01", "1234"}) << ok << false;
    QTest::newRow("riders' service through the agency login") << sqlOf(st::AgencyLogin, {"riders", "1234"}) << ok << false;
    QTest::newRow("riders' service login") << sqlOf(st::RidersServiceLogin, {"riders", "1234"}) << ok << true;
    QTest::newRow("active store") << sqlOf(st::StoreLogin, {"demo01", "1234"}) << ok << true;
}

void TestFirewall::theServerDecidesWhoLogsIn()
{
    QFETCH(QString, sql);
    QFETCH(QString, code);
    QFETCH(bool, opens);
    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET CSTATE = '0402' WHERE COMID = 'demo06'")));
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QStringList pages = client.ask(QStringLiteral("SEL01"), sql);
    // The state is set back right after the ask and before any check, so a failing comparison,
    // which leaves the slot at once, still restores demo06 for later tests.
    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET CSTATE = '0403' WHERE COMID = 'demo06'")));
    QCOMPARE(errorCode(pages), code);
    QCOMPARE(qx::GetXmlRecordCount(pages.first()), opens ? 1 : 0);
    QCOMPARE(qx::GetXmlSessionToken(pages.first()).isEmpty(), !opens);
}

// An administrator row logs in through the agency program as a head office,
// whose circle is the agencies it runs.
void TestFirewall::headOfficeReachesTheAgenciesItRuns()
{
    // hq01 is inserted with a hashed "1234", CTYPE '3' and CATE 'admin'. admin02's CATE is then
    // pointed at hq01, making hq01 the office that runs admin02.
    QVERIFY(exec(QStringLiteral("INSERT INTO C_ENTERPRISE (COMID, PASSWD, CTYPE, CATE, COMNAME, CSTATE) "
                                "VALUES ('hq01', '%1', '3', 'admin', '본사', '0403')")
                     .arg(qx::db::hashPassword(QStringLiteral("1234")))));
    QVERIFY(exec(QStringLiteral("UPDATE C_ENTERPRISE SET CATE = 'hq01' WHERE COMID = 'admin02'")));
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QString token = qx::GetXmlSessionToken(client.ask(QStringLiteral("SEL01"), sqlOf(st::AgencyLogin, {"hq01", "1234"})).value(0));
    const QString runs = errorCode(client.ask(QStringLiteral("SEL01"), sqlOf(st::AgencyChangeCheck, {"admin02"}), token));
    const QString other = errorCode(client.ask(QStringLiteral("SEL01"), sqlOf(st::AgencyChangeCheck, {"admin01"}), token));
    // The rows go back before any check, so a failing comparison leaves no head office behind. The
    // token is verified afterwards against the server's own SessionTokens.
    QVERIFY(exec(QStringLiteral("UPDATE C_ENTERPRISE SET CATE = 'qxsole' WHERE COMID = 'admin02'")));
    QVERIFY(exec(QStringLiteral("DELETE FROM C_ENTERPRISE WHERE COMID = 'hq01'")));
    // verify with the present time gives back the identity the token carries, and the hq01 login
    // must have produced role HeadOffice.
    const std::optional<SessionIdentity> identity = server->sessionTokens().verify(token, QDateTime::currentSecsSinceEpoch());
    QVERIFY(identity);
    QCOMPARE(identity->role, SessionRole::HeadOffice);
    QCOMPARE(runs, ServiceError::Ok);
    QCOMPARE(other, FirewallError::OutsideCircle);
}

// Suspending an account or changing its password ends its sessions on every
// instance sharing the key: at the next statement, or within the instance's
// credential check time.
void TestFirewall::changedAccountsEndTheirSessions()
{
    // The first server checks credentials at every statement, the second every 100 ms. demo06 logs
    // in on the first server, and the same token is then tried on both after each change: Ok at
    // the start, refused after CSTATE becomes '0404', Ok again once it is '0403', refused after
    // the password hash changes.
    Tweaks atOnce;
    atOnce.credentialCheckMs = 0;
    Tweaks soon;
    soon.credentialCheckMs = 100;
    const auto first = startServer(atOnce);
    const auto second = startServer(soon);
    RawClient one;
    RawClient two;
    QVERIFY(one.connectTo(first->ports().first()));
    QVERIFY(two.connectTo(second->ports().first()));
    const QString token = qx::GetXmlSessionToken(one.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {"demo06", "1234"})).value(0));
    QVERIFY(!token.isEmpty());
    const QString charge = sqlOf(st::StoreCharge, {QStringLiteral("demo06")});
    const auto code = [&](RawClient &client) { return errorCode(client.ask(QStringLiteral("SEL01"), charge, token)); };
    // expectEverywhere asks the first server, then waits 150 ms before asking the second.
    const auto expectEverywhere = [&](const QString &expected) {
        QCOMPARE(code(one), expected);
        // Each worker of the second instance reads the epoch again at its first
        // statement after the check time; until then workers may disagree.
        QTest::qWait(soon.credentialCheckMs + 50);
        QCOMPARE(code(two), expected);
    };
    expectEverywhere(ServiceError::Ok);

    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET CSTATE = '0404' WHERE COMID = 'demo06'")));
    expectEverywhere(FirewallError::LoginRequired);
    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET CSTATE = '0403' WHERE COMID = 'demo06'")));
    // Setting CSTATE back makes the same token work again, so the check compares the account's
    // present state rather than revoking the token.
    expectEverywhere(ServiceError::Ok);

    const QString hash = storedPassword(QStringLiteral("C_COMPANY"), QStringLiteral("demo06"));
    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET PASSWD = '%1' WHERE COMID = 'demo06'")
                     .arg(qx::db::hashPassword(QStringLiteral("5678")))));
    expectEverywhere(FirewallError::LoginRequired);
    // The seeded hash is put back so later tests log in with "1234" again.
    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET PASSWD = '%1' WHERE COMID = 'demo06'").arg(hash)));
}

// A launch token opens one session: not again in another spelling of its
// bytes, not on a second instance over the same database.
void TestFirewall::launchTokensAreRedeemedOnceByTheirNonce()
{
    // Two servers with the same key share the database. The token as listed opens once; the same
    // text with '=' padding is refused, and so is a variant that differs in the last character.
    // The second server refuses the token too, so redemption is seen across instances.
    const auto first = startServer();
    const auto second = startServer();
    RawClient one;
    RawClient two;
    QVERIFY(one.connectTo(first->ports().first()));
    QVERIFY(two.connectTo(second->ports().first()));
    const QStringList list = one.ask(QStringLiteral("SEL02"), sqlOf(st::AgencyStoreList, {"admin01"}),
                                     tokenOf(SessionRole::Agency, QStringLiteral("admin01")));
    const QStringList ids = columnOf(list, 0);
    const QString launch = columnOf(list, 1).value(ids.indexOf(QStringLiteral("demo04")));
    QVERIFY(!launch.isEmpty());
    // The last character of unpadded base64 carries bits that decode to nothing.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    QString sameBits = launch;
    // indexOf finds the last character's place in the URL-safe alphabet, and XOR 1 moves it to its
    // neighbour, 'A' to 'B' or 'B' to 'A', changing only the lowest of its six bits.
    sameBits.back() = alphabet.at(alphabet.indexOf(launch.back()) ^ 1);
    const auto logIn = [&](RawClient &client, const QString &password) {
        return qx::GetXmlRecordCount(client.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {"demo04", password})).value(0));
    };
    QCOMPARE(logIn(one, launch), 1);
    QCOMPARE(logIn(one, launch + QLatin1Char('=')), 0);
    QCOMPARE(logIn(one, sameBits), 0);
    QCOMPARE(logIn(two, launch), 0);
}

// Every login answers a renewal token: with it the desk logs in again once,
// also on a server restarted with another key, never after its password
// changed, never as another login.
void TestFirewall::renewalTokensRenewOnceAcrossKeys()
{
    // The restarted server uses another key, so renewal must work without the session key. The
    // first login's renewal token opens a session there and answers a new renewal token along with
    // a session token that server accepts. The first renewal token then fails, the new one fails
    // for demo05, and after a password change it fails for demo06.
    const auto server = startServer();
    Tweaks otherKey;
    otherKey.key = QStringLiteral("another key");
    const auto restarted = startServer(otherKey);
    RawClient client;
    RawClient toRestarted;
    QVERIFY(client.connectTo(server->ports().first()));
    QVERIFY(toRestarted.connectTo(restarted->ports().first()));
    struct Session {
        QString token;
        qx::SessionRenewal renewal;
    };
    // keepSession reads the login answer into the session token and renewal and returns whether a
    // session opened.
    const auto logIn = [](RawClient &to, const QString &store, const QString &password, Session &into) {
        return qx::keepSession(to.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {store, password})).value(0), into.token,
                               into.renewal);
    };
    Session first;
    QVERIFY(logIn(client, QStringLiteral("demo06"), QStringLiteral("1234"), first));
    QVERIFY(first.renewal.expiresAt > QDateTime::currentSecsSinceEpoch());
    QVERIFY(!first.renewal.token.isEmpty());

    Session renewed;
    QVERIFY(logIn(toRestarted, QStringLiteral("demo06"), first.renewal.token, renewed));
    QVERIFY(renewed.renewal.token != first.renewal.token);
    QCOMPARE(errorCode(toRestarted.ask(QStringLiteral("SEL01"), sqlOf(st::StoreCharge, {"demo06"}), renewed.token)),
             ServiceError::Ok);
    Session again;
    QVERIFY(!logIn(client, QStringLiteral("demo06"), first.renewal.token, again)); // taken once
    QVERIFY(!logIn(client, QStringLiteral("demo05"), renewed.renewal.token, again)); // not another store's

    const QString hash = storedPassword(QStringLiteral("C_COMPANY"), QStringLiteral("demo06"));
    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET PASSWD = '%1' WHERE COMID = 'demo06'")
                     .arg(qx::db::hashPassword(QStringLiteral("5678")))));
    // The outcome is stored and the old hash restored before the check, so a failing check still
    // leaves demo06's password as seeded.
    const bool afterPasswordChange = logIn(client, QStringLiteral("demo06"), renewed.renewal.token, again);
    QVERIFY(exec(QStringLiteral("UPDATE C_COMPANY SET PASSWD = '%1' WHERE COMID = 'demo06'").arg(hash)));
    QVERIFY(!afterPasswordChange);
    // The database keeps a digest, never the token itself.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(renewed.renewal.token.toLatin1(), QCryptographicHash::Sha256).toHex());
    // The stored digest is the hex SHA-256 of the token's Latin-1 bytes. Exactly one row holds it,
    // and no row holds the token text itself.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SESSION_RENEWAL WHERE TOKEN_DIGEST = '%1'").arg(digest)),
             QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SESSION_RENEWAL WHERE TOKEN_DIGEST = '%1'").arg(renewed.renewal.token)),
             QStringLiteral("0"));
}

// No password hash leaves the server, whoever asks.
void TestFirewall::passwordColumnsAnswerBlank()
{
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    // The rider search runs as admin01. Column 2 must be filled in every record, which shows the
    // records have their full width, because columnOf reads a missing column as blank. Column 3
    // must then be blank in every record.
    const QStringList riders = client.ask(QStringLiteral("SEL02"), riderSearch("admin01"),
                                          tokenOf(SessionRole::Agency, QStringLiteral("admin01")));
    QCOMPARE(errorCode(riders), ServiceError::Ok);
    QVERIFY(!columnOf(riders, 2).isEmpty());
    QVERIFY(!columnOf(riders, 2).contains(QString()));
    for (const QString &password : columnOf(riders, 3))
        QCOMPARE(password, QString());
}

// A separator typed into a memo cannot shift the columns of either board.
void TestFirewall::aValueNeverAddsAColumn()
{
    // The newest order of demo01 gets both memos set to text holding U+2502, the column separator,
    // and the two boards are then read for that order's day.
    const QString uid = scalar(QStringLiteral("SELECT MAX(UID) FROM ORDERS WHERE STORE_ID = 'demo01'"));
    QVERIFY(exec(QStringLiteral("UPDATE ORDERS SET DELIVERY_MEMO = '경비실│FAKE│FAKE', STORE_MEMO = '│' WHERE UID = %1").arg(uid)));
    // left(10) keeps the date part of the stored timestamp, and the search covers 00:00:00 to
    // 23:59:59 of that day.
    const QString day = scalar(QStringLiteral("SELECT WDATE FROM ORDERS WHERE UID = %1").arg(uid)).left(10);
    const QString from = day + QStringLiteral(" 00:00:00");
    const QString to = day + QStringLiteral(" 23:59:59");
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QList<QPair<QStringList, QString>> boards{
        {client.ask(QStringLiteral("SEL02"), sqlOf(st::StoreBoard, {"demo01", from, to}),
                    tokenOf(SessionRole::Store, QStringLiteral("demo01"))), QStringLiteral("store")},
        {client.ask(QStringLiteral("SEL02"), sqlOf(st::AgencyBoard, {"admin01", "admin01", from, to}),
                    tokenOf(SessionRole::Agency, QStringLiteral("admin01"))), QStringLiteral("agency")},
    };
    // Every record of a board must split into the same number of fields, and the memo must come
    // through with each separator shown as '┃'.
    for (const auto &[pages, board] : boards) {
        QCOMPARE(errorCode(pages), ServiceError::Ok);
        QSet<qsizetype> widths;
        bool memoSeen = false;
        for (const QString &page : pages) {
            for (const QString &record : qx::GetXmlRecords(page)) {
                widths.insert(record.split(QChar(0x2502)).size());
                memoSeen = memoSeen || record.contains(QStringLiteral("경비실┃FAKE┃FAKE"));
            }
        }
        QVERIFY2(widths.size() == 1, qPrintable(board));
        QVERIFY2(memoSeen, qPrintable(board));
    }
}

// A login on the first server gives a token that the second, sharing kKey and the database,
// accepts, while the server with another key answers LoginRequired.
void TestFirewall::instancesSharingTheKeyAcceptEachOthersTokens()
{
    const auto first = startServer();
    const auto second = startServer();
    Tweaks otherKey;
    otherKey.key = QStringLiteral("another key");
    const auto stranger = startServer(otherKey);

    RawClient client;
    QVERIFY(client.connectTo(first->ports().first()));
    const QStringList login = client.ask(QStringLiteral("SEL01"), sqlOf(st::StoreLogin, {QStringLiteral("demo01"), QStringLiteral("1234")}));
    const QString token = qx::GetXmlSessionToken(login.value(0));
    QVERIFY(!token.isEmpty());

    const QString charge = sqlOf(st::StoreCharge, {QStringLiteral("demo01")});
    RawClient toSecond;
    QVERIFY(toSecond.connectTo(second->ports().first()));
    QCOMPARE(errorCode(toSecond.ask(QStringLiteral("SEL01"), charge, token)), ServiceError::Ok);
    RawClient toStranger;
    QVERIFY(toStranger.connectTo(stranger->ports().first()));
    QCOMPARE(errorCode(toStranger.ask(QStringLiteral("SEL01"), charge, token)), FirewallError::LoginRequired);
}

void TestFirewall::runawayStatementIsStopped()
{
    Tweaks tweaks;
    tweaks.mode = FirewallMode::Off; // the statement must reach the database
    tweaks.statementTimeoutMs = 300;
    const auto server = startServer(tweaks);
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    // No token is sent, and in Off mode this test expects the database itself to answer. The cross
    // join runs until the 300 ms limit, so the answer must be the timeout code with its fixed text
    // naming that limit.
    const QStringList pages = client.ask(QStringLiteral("SEL01"), kCrossJoinBomb);
    QVERIFY2(!pages.isEmpty(), "no answer within the client's wait");
    const QString error = qx::GetXmlErrorCode(pages.first());
    QCOMPARE(error, QStringLiteral("%1 : statement stopped after 300 ms").arg(QLatin1String(qx::db::kErrorTimeout)));
    // The worker serves again.
    QCOMPARE(errorCode(client.ask(QStringLiteral("SEL01"), sqlOf(st::StoreCharge, {QStringLiteral("demo01")}))), ServiceError::Ok);
}

void TestFirewall::answerRowsAreCapped()
{
    Tweaks tweaks;
    tweaks.mode = FirewallMode::Off;
    // With a cap of 3 rows, an unrestricted read of ORDERS answers kErrorTooLarge and a text
    // naming the cap, while TOP 3 stays within it and answers Ok.
    tweaks.maxAnswerRows = 3;
    const auto server = startServer(tweaks);
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QString error = qx::GetXmlErrorCode(client.ask(QStringLiteral("SEL02"), QStringLiteral("SELECT UID FROM ORDERS")).value(0));
    QCOMPARE(error, QStringLiteral("%1 : answer has more than 3 rows").arg(QLatin1String(qx::db::kErrorTooLarge)));
    QCOMPARE(errorCode(client.ask(QStringLiteral("SEL02"), QStringLiteral("SELECT TOP 3 UID FROM ORDERS"))), ServiceError::Ok);
}

void TestFirewall::databaseErrorsReachTheDeskWithoutTheirText_data()
{
    // The database's own error text must be replaced by a fixed short text on the page, while the
    // log keeps a word of it. In the dialect row logged is empty, and QString::contains of an
    // empty string is true, so only the code is looked for in the log.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logged"); // a word of the database's text
    QTest::newRow("unknown column") << QStringLiteral("SELECT SECRET_COLUMN_X FROM ORDERS")
                                    << QStringLiteral("%1 : %2").arg(QLatin1String(qx::db::kErrorDatabase), ServiceError::DatabaseErrorText)
                                    << QStringLiteral("SECRET_COLUMN_X");
    QTest::newRow("broken constraint") << QStringLiteral("INSERT INTO ORDERS (UID) SELECT MAX(UID) FROM ORDERS")
                                       << QStringLiteral("%1 : %2").arg(QLatin1String(qx::db::kErrorDatabase), ServiceError::DatabaseErrorText)
                                       << QStringLiteral("ORDERS");
    QTest::newRow("refused by the dialect layer") << QStringLiteral("SELECT 'SECRET_TWO_X FROM ORDERS")
                                                  << QStringLiteral("%1 : %2").arg(QLatin1String(qx::db::kErrorTranslation), ServiceError::UntranslatableText)
                                                  << QString();
}

// The desk reads a code and a short text; what the database said, which
// quotes the statement and the schema, is only in the server's log.
void TestFirewall::databaseErrorsReachTheDeskWithoutTheirText()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QString, logged);
    const QString logPath = m_files.filePath(QStringLiteral("errors.log"));
    QFile::remove(logPath);
    QVERIFY(setLogFile(logPath));
    setLogLevel(LogLevel::Warning);
    // The scope guard sets the level and the file back however the slot ends, including on a
    // failed comparison.
    const auto restoreLog = qScopeGuard([] {
        setLogLevel(LogLevel::Error);
        setLogFile(QString());
    });
    Tweaks tweaks;
    tweaks.mode = FirewallMode::Off; // the statement must reach the database
    const auto server = startServer(tweaks);
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    const QString page = client.ask(templateFor(sql), sql).value(0);
    QCOMPARE(qx::GetXmlErrorCode(page), expected);
    // The page must not contain the names the statement used.
    QVERIFY2(!page.contains(QLatin1String("SECRET_")) && !page.contains(QLatin1String("ORDERS")), qPrintable(page));
    server->stop();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    // The log must hold the code, which is the first word of expected, and the row's word in any
    // letter case; the server is stopped before the file is read.
    QVERIFY2(written.contains(expected.section(QLatin1Char(' '), 0, 0)) && written.contains(logged, Qt::CaseInsensitive), qPrintable(written));
}

// A statement that would run for hours does not hold the shutdown: after the
// drain time it is interrupted and the server stops.
void TestFirewall::stopInterruptsARunningStatement()
{
    // With statementTimeoutMs at 0 and drainTimeoutMs at 200, the cross join is sent without
    // waiting for an answer and is left running when stop() is called. stop() must return well
    // within 30 seconds.
    Tweaks tweaks;
    tweaks.mode = FirewallMode::Off;
    tweaks.statementTimeoutMs = 0;
    tweaks.drainTimeoutMs = 200;
    auto server = startServer(tweaks);
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    // send only writes the frame; no answer is read for it.
    client.send(requestFrame(QStringLiteral("SEL01"), kCrossJoinBomb));
    QTest::qWait(300); // the statement is running
    QElapsedTimer stopping;
    stopping.start();
    server->stop();
    // Generous for a loaded machine; the statement alone would take hours.
    QVERIFY2(stopping.elapsed() < 30000, qPrintable(QString::number(stopping.elapsed())));
}

void TestFirewall::echoedClientKeyIsBounded()
{
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    // A key of 500,000 characters must come back cut to its first kMaxClientKeyLength characters.
    const QString longKey(500000, QLatin1Char('K'));
    client.send(requestFrame(QStringLiteral("SEL01"), sqlOf(st::StoreCharge, {QStringLiteral("demo01")}), {}, longKey));
    const QStringList pages = client.readAnswer();
    QCOMPARE(qx::GetXmlClientKey(pages.value(0)), longKey.left(kMaxClientKeyLength));
}

// One statement worker and one login worker: the desk's statement, sent
// after a queue of wrong passwords, is answered while most of them still
// wait for their check.
void TestFirewall::aDeskIsAnsweredWhileLoginsStorm()
{
    Tweaks tweaks;
    tweaks.workers = 1;
    tweaks.loginWorkers = 1;
    const auto server = startServer(tweaks);
    // There is one statement worker and one login worker. Eight clients each send a wrong password
    // for demo01, "0" to "7", without waiting. After 50 ms the desk asks a statement with a token;
    // by the time the desk has its answer, fewer than eight guesses may have been answered. Each
    // guess must still end in an Ok answer with no record.
    constexpr int kGuesses = 8;
    std::vector<std::unique_ptr<RawClient>> guessers;
    for (int i = 0; i < kGuesses; ++i) {
        guessers.push_back(std::make_unique<RawClient>());
        QVERIFY(guessers.back()->connectTo(server->ports().first()));
        guessers.back()->send(requestFrame(QStringLiteral("SEL01"), storeLogin(QStringLiteral("demo01"), QString::number(i))));
    }
    QTest::qWait(50); // the guesses are queued before the desk asks
    RawClient desk;
    QVERIFY(desk.connectTo(server->ports().first()));
    const QStringList charge = desk.ask(QStringLiteral("SEL01"), sqlOf(st::StoreCharge, {QStringLiteral("demo01")}),
                                        tokenOf(SessionRole::Store, QStringLiteral("demo01")));
    QCOMPARE(errorCode(charge), ServiceError::Ok);
    // hasAnswered is read for every guesser before any answer is collected with readAnswer.
    int answered = 0;
    for (const auto &guesser : guessers)
        answered += guesser->hasAnswered() ? 1 : 0;
    QVERIFY2(answered < kGuesses, "the desk's statement waited behind every password check");
    for (const auto &guesser : guessers) {
        const QStringList pages = guesser->readAnswer();
        QCOMPARE(errorCode(pages), ServiceError::Ok);
        QCOMPARE(qx::GetXmlRecordCount(pages.value(0)), 0);
    }
}

void TestFirewall::loginsPastTheQueueAreAnsweredBusy()
{
    Tweaks tweaks;
    tweaks.loginWorkers = 1;
    tweaks.loginQueue = 1;
    // With one login worker and a queue of one, six logins sent at once cannot all wait. At least
    // one is checked and answers Ok, and at least one answers LoginBusy with its text.
    const auto server = startServer(tweaks);
    std::vector<std::unique_ptr<RawClient>> guessers;
    for (int i = 0; i < 6; ++i) {
        guessers.push_back(std::make_unique<RawClient>());
        QVERIFY(guessers.back()->connectTo(server->ports().first()));
        guessers.back()->send(requestFrame(QStringLiteral("SEL01"), storeLogin(QStringLiteral("demo01"), QString::number(i))));
    }
    QStringList codes;
    for (const auto &guesser : guessers)
        codes << qx::GetXmlErrorCode(guesser->readAnswer().value(0));
    QVERIFY2(codes.contains(ServiceError::Ok), qPrintable(codes.join(u'/')));
    QVERIFY2(codes.contains(QStringLiteral("%1 : %2").arg(ServiceError::LoginBusy, ServiceError::LoginBusyText)),
             qPrintable(codes.join(u'/')));
    // Once the queue drained, a login is checked again.
    RawClient later;
    QVERIFY(later.connectTo(server->ports().first()));
    // A right password for demo02 afterwards opens a session, so the busy state does not last.
    QVERIFY(!qx::GetXmlSessionToken(later.ask(QStringLiteral("SEL01"), storeLogin(QStringLiteral("demo02"), QStringLiteral("1234"))).value(0)).isEmpty());
}

void TestFirewall::failedLoginsBackOff_data()
{
    QTest::addColumn<int>("freePerLogin");
    QTest::addColumn<int>("freePerPeer");
    QTest::addColumn<QStringList>("failingIds"); // wrong passwords, in order
    QTest::addColumn<QString>("nextId");         // then the right password
    QTest::addColumn<bool>("heldBack");
    // With two free failures per login, three wrong passwords for demo01 exceed the limit and the
    // right one after them is held back; with three free, it passes. Per peer, failures on three
    // IDs against a limit of two hold back a fourth ID. An unknown ID counts just as a known one
    // does.
    QTest::newRow("one ID past its free failures") << 2 << 100 << QStringList{"demo01", "demo01", "demo01"} << "demo01" << true;
    QTest::newRow("one ID within its free failures") << 3 << 100 << QStringList{"demo01", "demo01", "demo01"} << "demo01" << false;
    QTest::newRow("another ID is not held back") << 2 << 100 << QStringList{"demo01", "demo01", "demo01"} << "demo02" << false;
    QTest::newRow("one address guessing many IDs") << 100 << 2 << QStringList{"demo01", "demo02", "demo03"} << "demo04" << true;
    QTest::newRow("an unknown ID backs off as a known one")
        << 2 << 100 << QStringList{"nobody7", "nobody7", "nobody7"} << "nobody7" << true;
}

// Past the free failures the next password is not checked: the login is
// answered at once with the seconds to wait, even when the password is right.
void TestFirewall::failedLoginsBackOff()
{
    QFETCH(int, freePerLogin);
    QFETCH(int, freePerPeer);
    QFETCH(QStringList, failingIds);
    QFETCH(QString, nextId);
    QFETCH(bool, heldBack);
    Tweaks tweaks;
    tweaks.loginBackoff.freeFailuresPerLogin = freePerLogin;
    tweaks.loginBackoff.freeFailuresPerPeer = freePerPeer;
    // A first delay of 60,000 ms makes the answer name 60 seconds, the value LoginThrottledText is
    // filled with below.
    tweaks.loginBackoff.firstDelayMs = 60000;
    const auto server = startServer(tweaks);
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    for (const QString &id : failingIds) {
        const QStringList wrong = client.ask(QStringLiteral("SEL01"), storeLogin(id, QStringLiteral("9999")));
        QCOMPARE(errorCode(wrong), ServiceError::Ok);
        QCOMPARE(qx::GetXmlRecordCount(wrong.value(0)), 0);
    }
    // The last login uses the right password. When held back it still gets the throttled code and
    // no token; otherwise it opens a session.
    const QString answer = client.ask(QStringLiteral("SEL01"), storeLogin(nextId, QStringLiteral("1234"))).value(0);
    if (heldBack) {
        QCOMPARE(qx::GetXmlErrorCode(answer), QStringLiteral("%1 : %2").arg(ServiceError::LoginThrottled,
                                                                            ServiceError::LoginThrottledText.arg(60)));
        QCOMPARE(qx::GetXmlSessionToken(answer), QString());
    } else {
        // errorCode takes a list, so the single page is wrapped in one.
        QCOMPARE(errorCode({answer}), ServiceError::Ok);
        QVERIFY(!qx::GetXmlSessionToken(answer).isEmpty());
    }
}

// The time of a login's answer must not tell which IDs exist: an unknown ID
// costs an Argon2id check as a known one does (compared by the fastest of
// a few tries each, so a busy machine does not decide it).
void TestFirewall::unknownIdsCostAPasswordCheck()
{
    const auto server = startServer();
    RawClient client;
    QVERIFY(client.connectTo(server->ports().first()));
    // Returns the fastest of three tries in nanoseconds for a wrong password on the given ID.
    const auto fastest = [&](const QString &id) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            client.ask(QStringLiteral("SEL01"), storeLogin(id, QStringLiteral("9999")));
            best = std::min(best, timer.nsecsElapsed());
        }
        return best;
    };
    const qint64 known = fastest(QStringLiteral("demo01"));
    const qint64 unknown = fastest(QStringLiteral("nobody"));
    // The unknown ID must take at least 30% of the known one's time, since unknown × 10 ≥ known ×
    // 3. A known check of 200 ms thus requires the unknown one to take 60 ms or more.
    QVERIFY2(unknown * 10 >= known * 3, qPrintable(QStringLiteral("known %1 ns, unknown %2 ns").arg(known).arg(unknown)));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which gives QTest::qWait an event loop to run.
QTEST_GUILESS_MAIN(TestFirewall)
#include "test_firewall.moc"
