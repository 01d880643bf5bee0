/*
 * Describes the central database as data and turns it into SQL for PostgreSQL or SQLite.
 * buildTables lists every table with its columns and indexes once; schemaStatements renders them,
 * then the per-province ZIPCODE views, the order counter triggers and the credential epoch
 * statements. The statements use IF NOT EXISTS or OR REPLACE, so running them on an existing
 * schema only adds what is absent. createSchema and migrateSchema each run inside one transaction
 * and decide from schemaVersion what to do; checkCentralDatabase only reads that version.
 */
#include "servers/db/schema.h"

#include "servers/db/connection.h"
#include "servers/db/credential_epoch.h"
#include "servers/db/order_counters.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace qx::db {

namespace {

// Identity becomes the generated primary key; no default, since the database assigns it.
Column id() { return {QStringLiteral("UID"), ColumnType::Identity, {}}; }
Column createdAt(const char *name = "WDATE") { return {QString::fromLatin1(name), ColumnType::CreatedAt, {}}; }
// The default is SQL text, quotes included: text("X", "''") renders DEFAULT ''. Without one the
// string stays empty, which columnDefinition treats as no DEFAULT clause, so the column starts
// NULL.
Column text(const char *name, const char *def = nullptr) { return {QString::fromLatin1(name), ColumnType::Text, def ? QString::fromLatin1(def) : QString()}; }
// Defaults to 0 unless nullptr is passed, as ORDER_STATE does, leaving the column without a
// default.
Column integer(const char *name, const char *def = "0") { return {QString::fromLatin1(name), ColumnType::Integer, def ? QString::fromLatin1(def) : QString()}; }
Column money(const char *name) { return {QString::fromLatin1(name), ColumnType::Money, QStringLiteral("0")}; }
Column real(const char *name, const char *def = "0") { return {QString::fromLatin1(name), ColumnType::Real, QString::fromLatin1(def)}; }
Column dateTime(const char *name) { return {QString::fromLatin1(name), ColumnType::DateTime, {}}; }

// Every name becomes a Text column with no default.
std::vector<Column> texts(std::initializer_list<const char *> names)
{
    std::vector<Column> out;
    for (const char *n : names)
        out.push_back(text(n));
    return out;
}

// Parts are concatenated in order, and CREATE TABLE lists the columns in exactly that order.
Table makeTable(const char *name, std::initializer_list<std::vector<Column>> parts,
                std::vector<Index> indexes = {})
{
    Table t{QString::fromLatin1(name), {}, std::move(indexes)};
    for (const auto &part : parts)
        t.columns.insert(t.columns.end(), part.begin(), part.end());
    return t;
}

QStringList names(std::initializer_list<const char *> latin1)
{
    QStringList out;
    for (const char *n : latin1)
        out << QString::fromLatin1(n);
    return out;
}

Index unique(const char *name, std::initializer_list<const char *> cols) { return {QString::fromLatin1(name), names(cols), true}; }
Index index(const char *name, std::initializer_list<const char *> cols) { return {QString::fromLatin1(name), names(cols), false}; }

// Columns of an order; ORDERS and its archive ORDERS_OLD share them.
std::vector<Column> orderColumns()
{
    std::vector<Column> c{
        createdAt(), dateTime("RECEIPT_TIME"), dateTime("MDATE"),
        text("SOLE_AGENCY_ID", "''"), text("AGENCY_ID", "''"), text("DRIVER_AGENCY_ID", "''"),
        text("STORE_ID", "''"),
    };
    for (Column &col : texts({"STORE_ADDR", "STORE_POSITION", "STORE_DETAIL_INFO", "STORE_MEMO",
                              "MANAGER", "MANAGER_CLASS",
                              "START_CUSTOM", "START_CUSTOM_ADDR", "START_CUSTOM_ADDR2",
                              "START_CUSTOM_POSITION", "START_CUSTOM_DETAIL_INFO",
                              "ARRIVE_CUSTOM", "ARRIVE_CUSTOM_ADDR", "ARRIVE_CUSTOM_ADDR2",
                              "ARRIVE_CUSTOM_POSITION", "ARRIVE_CUSTOM_DETAIL_INFO",
                              "EM_TEL", "RESERVATION_DATE", "RESERVATION_TIME", "DELIVERY_MEMO",
                              "ORDER_PRODUCT"}))
        c.push_back(std::move(col));
    const std::vector<Column> rest{
        integer("ORDER_SECTION"), integer("RECEIPT_TYPE"),
        integer("OPERATING_TIME"), // pick-up request in minutes
        real("ORDER_LENGTH"),
        money("PRODUCT_FEE"), money("DELIVERY_FEE"), money("IN_MONEY"),
        integer("ORDER_BUY_TYPE"), integer("ORDER_BUY_TYPE_REAL"),
        text("ORDER_BUY_CASH", "'0'"), text("STORE_CARD", "'0'"),
        text("GROUP_ORDER", "'0'"), text("GROUP_ORDER_UID", "''"),
        integer("ORDER_STATE", nullptr),
        text("RIDER_ID", "''"),
        dateTime("OPERATE_TIME"), dateTime("WORKING_TIME"), dateTime("PICKUP_TIME"),
        dateTime("FINISH_TIME"), dateTime("CANCEL_TIME"),
        text("CANCEL_CTYPE", "''"),
        integer("ORDER_SPEED"), dateTime("ORDER_WAIT_TIME"), text("ORDER_M4A", "''"),
        text("METHOD_TYPE", "''"), text("RETURN_TYPE", "''"), text("EXPRESS_TYPE", "''"),
        text("BUY_TYPE", "''"), money("SAVE_MONEY"), money("MINUS_MONEY"),
        text("CREADIT_CHECK", "''"), integer("DELIVERY_CNT"), text("ORDER_WAIT", "'0'"),
        text("ORDER_OPTION", "''"), text("ORDER_FINISH_CHK", "''"), text("ORDER_CANCEL_CHK", "''"),
        text("ORDER_CANCEL_MANAGER", "''"), text("ORDER_CANCEL_COMMENT", "''"),
        text("ORDER_BUY_FINISH_CHK", "''"),
        text("SERVICE_CALL", "''"), text("SERVICE_OPERATE_SMS", "''"),
        text("SERVICE_STORE_SMS", "''"), text("SERVICE_REJECT", "''"),
        // The key the store's desk gave the request when it was sent; no
        // default, so orders entered elsewhere never share one.
        text("REQUEST_KEY"),
    };
    // The remaining columns follow the text ones, so ORDERS and ORDERS_OLD list the same columns
    // in the same order after UID.
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

std::vector<Column> counterColumns(const char *owner)
{
    // STATE4: not yet dispatched (1..4), STATE6: on the road (5..7),
    // STATE8: delivered, STATE9: cancelled, FAST/SLOW: running orders whose
    // rider announced an arrival / reported a delay, ETCCNT: change sequence,
    // moved by every change of one of the owner's orders.
    return {id(), text(owner), integer("STATE4"), integer("STATE6"), integer("STATE8"),
            integer("STATE9"), integer("FAST"), integer("SLOW"), integer("ETCCNT")};
}

// Tables are rendered in this order, each followed by its own indexes.
std::vector<Table> buildTables()
{
    std::vector<Table> t;
    t.push_back(makeTable("C_ENTERPRISE",
        {{id()},
         texts({"COMID", "PASSWD", "CTYPE", "CATE", "COMNAME", "CORPORATION", "COMNUMBER", "CEONAME",
                "COMJUMIN", "COMTEL", "COMHTEL", "COMFAX", "COMEMAIL", "COMZIPCODE", "COMADDR",
                "SDATE", "EDATE", "CSTATE", "GPS", "ONLINE_ACCEPT",
                "OPERATING_HOUR", "OPERATING_EHOUR", "OPERATING_HOUR2", "OPERATING_EHOUR2",
                "COMPANY_ORDER_CALL", "BANK", "MAPLINEYN", "WAITCOUNT",
                "EXTRA_CHARGE_FIXED_HOUR", "EXTRA_CHARGE_FIXED_EHOUR",
                "EXTRA_CHARGE_FIXED_HOUR2", "EXTRA_CHARGE_FIXED_EHOUR2", "EXTRA_CHARGE_URGENCY"}),
         {money("PRICE"), money("EXTRA_CHARGE_FIXED_PRICE"), money("EXTRA_CHARGE_URGENCY_PRICE"),
          createdAt()}},
        {unique("UX_C_ENTERPRISE_COMID", {"COMID"})}));
    t.push_back(makeTable("C_ENTERPRISE_GROUP",
        {{id(), text("G_USERID"), dateTime("G_TIME"), createdAt()}},
        {index("IX_C_ENTERPRISE_GROUP_USER", {"G_USERID"})}));
    t.push_back(makeTable("C_COMPANY",
        {{id()},
         texts({"COMID", "PASSWD", "CATE", "COMNAME", "COMADDR", "GPS", "COMTEL", "COMHTEL",
                "COMNUMBER", "CEONAME", "SDATE", "EDATE", "SDATECHK", "CSTATE", "ADDRCHK",
                "POINTCARDY", "POS_MAIN_YN"}),
         {text("EXTRA_CHARGE_FIXED", "'0'"), text("EXTRA_CHARGE_URGENCY", "'0'"),
          money("PRICE"), integer("CALL_COUNT"), real("DELIVERY_POWER", "1"), money("DELIVERY_FEE"),
          integer("F1_TABLE_CNT"), integer("F2_TABLE_CNT"), createdAt()}},
        {unique("UX_C_COMPANY_COMID", {"COMID"}), index("IX_C_COMPANY_CATE", {"CATE"})}));
    t.push_back(makeTable("C_COMPANY_ADDR",
        {{id()}, texts({"STORE_ID", "AREA_ADDR", "AREA_TYPE", "AREA_SADDR", "GPS"}),
         {money("PRICE"), real("GPS_LENGTH"), createdAt()}},
        {index("IX_C_COMPANY_ADDR_STORE", {"STORE_ID"})}));
    t.push_back(makeTable("C_COMPANY_DELIVERY",
        {{id(), text("COMID"), real("DISTANCE_S"), real("DISTANCE_E"), money("PRICE"), createdAt()}},
        {index("IX_C_COMPANY_DELIVERY_COMID", {"COMID"})}));
    t.push_back(makeTable("C_COMPANY_AREA",
        {{id()}, texts({"COMID", "ADDR02", "ADDR02_NM", "ADDR04", "ADDR18"}), {createdAt()}},
        {index("IX_C_COMPANY_AREA_COMID", {"COMID"})}));
    t.push_back(makeTable("COMMONCODE",
        {{id()}, texts({"SYSTYPE", "SYSCODE", "SYSNAME"}), {createdAt()}}));
    t.push_back(makeTable("ORDERS", {{id()}, orderColumns()},
        {index("IX_ORDERS_STORE_WDATE", {"STORE_ID", "WDATE"}),
         index("IX_ORDERS_AGENCY_WDATE", {"AGENCY_ID", "WDATE"}),
         index("IX_ORDERS_DRIVER_AGENCY", {"DRIVER_AGENCY_ID"}),
         index("IX_ORDERS_RIDER", {"RIDER_ID"}),
         index("IX_ORDERS_WDATE", {"WDATE"}),
         // A request sent again after its answer was lost finds its order here.
         unique("UX_ORDERS_STORE_REQUEST_KEY", {"STORE_ID", "REQUEST_KEY"})}));
    // Key renders as a plain INTEGER PRIMARY KEY without the identity or AUTOINCREMENT clause, so
    // an archived order takes the UID its insert supplies.
    t.push_back(makeTable("ORDERS_OLD", {{{QStringLiteral("UID"), ColumnType::Key, {}}}, orderColumns()},
        {index("IX_ORDERS_OLD_STORE_WDATE", {"STORE_ID", "WDATE"}),
         index("IX_ORDERS_OLD_AGENCY_WDATE", {"AGENCY_ID", "WDATE"})}));
    t.push_back(makeTable("C_DRIVER",
        {{id()}, texts({"D_ID", "D_PWD", "D_CATE", "D_NAME", "D_TEL", "D_NUM"}),
         {text("D_STATE", "'0201'")},
         // no default: a rider whose application never reported stays NULL
         texts({"GPS_X", "GPS_Y", "GPS_APPR"}), {createdAt()}},
        {unique("UX_C_DRIVER_D_ID", {"D_ID"}), index("IX_C_DRIVER_D_CATE", {"D_CATE"})}));
    t.push_back(makeTable("GOTOWORK",
        {{id(), text("D_ID"), text("D_CATE"), text("WTYPE"), createdAt()}},
        {index("IX_GOTOWORK_RIDER", {"D_ID", "D_CATE"})}));
    // The unique index keeps one counter row per store, as the next table does per agency.
    t.push_back(makeTable("C_COMPANY_COUNT", {counterColumns("STORE_ID")},
        {unique("UX_C_COMPANY_COUNT_STORE", {"STORE_ID"})}));
    t.push_back(makeTable("C_ENTERPRISE_COUNT", {counterColumns("AGENCY_ID")},
        {unique("UX_C_ENTERPRISE_COUNT_AGENCY", {"AGENCY_ID"})}));
    t.push_back(makeTable("ORDERS_COMPULSION",
        {{id(), integer("ORDERS_UID", nullptr)},
         texts({"RIDER_ID", "COMPULSION_TYPE", "COMPULSION_MEMO", "COMPULSION_RETURN"}), {createdAt()}},
        {index("IX_ORDERS_COMPULSION_ORDER", {"ORDERS_UID"})}));
    // One row per launch token the middleware has accepted, by its nonce: a
    // token opens one session, even with two middleware instances.
    t.push_back(makeTable("LAUNCH_TOKEN_REDEEMED",
        {{id(), text("NONCE"), integer("EXPIRES")}},
        {unique("UX_LAUNCH_TOKEN_REDEEMED_NONCE", {"NONCE"})}));
    // The renewal tokens the logins answered, by their SHA-256; a row is
    // deleted as its token is taken.
    t.push_back(makeTable("SESSION_RENEWAL",
        {{id()}, texts({"TOKEN_DIGEST", "LOGIN_ID", "ROLE", "CREDENTIAL"}), {integer("EXPIRES")}},
        {unique("UX_SESSION_RENEWAL_DIGEST", {"TOKEN_DIGEST"})}));
    // Moved by triggers whenever an account's credentials change
    // (credential_epoch.h).
    t.push_back(makeTable("CREDENTIAL_EPOCH", {{id(), integer("EPOCH")}}));
    t.push_back(makeTable("RIDER_COMPLAINT",
        {{id(), text("RIDER_ID"), createdAt(), text("MSG")}},
        {index("IX_RIDER_COMPLAINT_RIDER", {"RIDER_ID"})}));
    // Addresses behind the per-province views: ADDR02 province code,
    // ADDR02_NM province name, ADDR04 district, ADDR09 neighbourhood,
    // ADDR11 road name, ADDR12 building number, ADDR13 lot number.
    t.push_back(makeTable("ZIPCODE",
        {{id()}, texts({"ZIPNO", "ADDR02", "ADDR02_NM", "ADDR04", "ADDR09", "ADDR11", "ADDR12",
                        "ADDR13", "GPS"})},
        {index("IX_ZIPCODE_AREA", {"ADDR02", "ADDR04", "ADDR09"})}));
    return t;
}

// Money is BIGINT on PostgreSQL; TIMESTAMP(0) keeps whole seconds there, while SQLite stores
// date-times as text.
QString sqlType(ColumnType type, Backend backend)
{
    const bool pg = backend == Backend::Postgres;
    switch (type) {
    case ColumnType::Identity:
        return pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Key: return QStringLiteral("INTEGER PRIMARY KEY");
    case ColumnType::Text: return QStringLiteral("TEXT");
    case ColumnType::Integer: return QStringLiteral("INTEGER");
    case ColumnType::Money: return pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    case ColumnType::Real: return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case ColumnType::DateTime:
    case ColumnType::CreatedAt: return pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TEXT");
    }
    return {};
}

// Korea keeps no daylight saving time, so UTC+9 is Korean time all year.
QString koreanNowExpression(Backend backend)
{
    // Both forms give Seoul wall-clock time to the second: PostgreSQL a zoneless timestamp cut to
    // whole seconds, SQLite the text "yyyy-mm-dd hh:mm:ss".
    return backend == Backend::Postgres
        ? QStringLiteral("date_trunc('second', now() AT TIME ZONE 'Asia/Seoul')")
        : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', '+9 hours')");
}

QString columnDefinition(const Column &c, Backend backend)
{
    // money("PRICE") renders "PRICE BIGINT DEFAULT 0" on PostgreSQL. A CreatedAt default is an
    // expression and is wrapped in parentheses, as SQLite requires for expression defaults.
    QString def = c.name + QLatin1Char(' ') + sqlType(c.type, backend);
    if (c.type == ColumnType::CreatedAt)
        def += QStringLiteral(" DEFAULT (") + koreanNowExpression(backend) + QLatin1Char(')');
    else if (!c.defaultValue.isEmpty())
        def += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return def;
}

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a column added here reaches
// older databases only through a migration step.
QStringList tableStatements(const Table &t, Backend backend)
{
    QStringList defs;
    for (const Column &c : t.columns)
        defs << columnDefinition(c, backend);
    QStringList out{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)")
                        .arg(t.name, defs.join(QStringLiteral(",\n  ")))};
    for (const Index &ix : t.indexes)
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.name, t.name,
                        ix.columns.join(QStringLiteral(", ")));
    return out;
}

QStringList zipcodeViewStatements(Backend backend)
{
    // PostgreSQL rebuilds each view on every run; SQLite keeps an existing one unchanged.
    const QString create = backend == Backend::Postgres ? QStringLiteral("CREATE OR REPLACE VIEW")
                                                        : QStringLiteral("CREATE VIEW IF NOT EXISTS");
    QStringList out;
    for (const QString &code : provinceCodes())
        out << QStringLiteral("%1 VW_ZIPCODE_%2 AS SELECT * FROM ZIPCODE WHERE ADDR02 = '%2'").arg(create, code);
    return out;
}

} // namespace

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column &c : columns)
        names << c.name;
    return names;
}

const std::vector<Table> &centralTables()
{
    // Built on the first call and shared afterwards; C++ initializes a function-local static once
    // even when threads race.
    static const std::vector<Table> tables = buildTables();
    return tables;
}

const Table &table(const QString &name)
{
    // The name comparison is case-sensitive; an unknown name throws out_of_range instead of
    // returning a reference.
    for (const Table &t : centralTables())
        if (t.name == name)
            return t;
    throw std::out_of_range("no table " + name.toStdString());
}

const QStringList &provinceCodes()
{
    // One view per code, created in this order.
    static const QStringList codes{
        QStringLiteral("SEOUL"), QStringLiteral("BUSAN"), QStringLiteral("DAEJEON"),
        QStringLiteral("INCHEON"), QStringLiteral("DAEGU"), QStringLiteral("GWANGJU"),
        QStringLiteral("ULSAN"), QStringLiteral("CHUNGCHEONG_S"), QStringLiteral("CHUNGCHEONG_N"),
        QStringLiteral("GYEONGGI"), QStringLiteral("GYEONGSANG_S"), QStringLiteral("GYEONGSANG_N"),
        QStringLiteral("JEOLLA_S"), QStringLiteral("JEOLLA_N"), QStringLiteral("GANGWON"),
        QStringLiteral("SEJONG"), QStringLiteral("JEJU")};
    return codes;
}

const QSet<QString> &textColumnNames()
{
    // Collected in upper case across all tables; a name is included when any one table declares it
    // Text.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const Table &t : centralTables())
            for (const Column &c : t.columns)
                if (c.type == ColumnType::Text)
                    s.insert(c.name.toUpper());
        return s;
    }();
    return names;
}

const QSet<QString> &rowKeyColumnNames()
{
    // A name counts only when it is a key in every table that has it; any other use removes it.
    // With the tables above this leaves UID.
    static const QSet<QString> names = [] {
        QSet<QString> keys, others;
        for (const Table &t : centralTables())
            for (const Column &c : t.columns)
                (c.type == ColumnType::Identity || c.type == ColumnType::Key ? keys : others).insert(c.name.toUpper());
        return keys.subtract(others);
    }();
    return names;
}

QStringList schemaStatements(Backend backend)
{
    // Tables and their indexes come first, so the views over ZIPCODE find their table.
    QStringList out;
    for (const Table &t : centralTables())
        out << tableStatements(t, backend);
    out << zipcodeViewStatements(backend);
    out << orderCounterTriggerStatements(backend);
    out << credentialEpochStatements(backend);
    return out;
}

namespace {

// Returns false so callers can write return fail(...); a null error pointer drops the message.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Stops at the first failed statement and reports the driver's text followed by that statement.
bool execAll(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    QSqlQuery q(db);
    for (const QString &statement : statements)
        if (!q.exec(statement))
            return fail(error, q.lastError().text() + QStringLiteral("\n") + statement);
    return true;
}

// Runs `work` in a transaction, committed only when it succeeds.
template <typename Work>
bool inTransaction(QSqlDatabase &db, QString *error, Work work)
{
    // If work fails it has already set the error, so only the rollback remains; a failed commit is
    // reported through fail, which the || reaches only when commit returns false.
    if (!db.transaction())
        return fail(error, db.lastError().text());
    if (!work()) {
        db.rollback();
        return false;
    }
    return db.commit() || fail(error, db.lastError().text());
}

// PostgreSQL stores unquoted names in lower case, hence lower(?), and only the current schema
// counts; SQLite compares the name as it was created.
bool tableExists(QSqlDatabase &db, Backend backend, const QString &name, bool *exists, QString *error)
{
    QSqlQuery q(db);
    q.prepare(backend == Backend::Postgres
                  ? QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                   "WHERE table_schema = current_schema() AND table_name = lower(?)")
                  : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return fail(error, q.lastError().text());
    *exists = q.value(0).toInt() > 0;
    return true;
}

const QString kVersionTable = QStringLiteral("QX_SCHEMA_VERSION");

QStringList versionStatements()
{
    // Delete then insert leaves exactly one row, holding kSchemaVersion.
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS QX_SCHEMA_VERSION (VERSION INTEGER NOT NULL)"),
            QStringLiteral("DELETE FROM QX_SCHEMA_VERSION"),
            QStringLiteral("INSERT INTO QX_SCHEMA_VERSION (VERSION) VALUES (%1)").arg(kSchemaVersion)};
}

// Version 4: orders and their archive keep the key of the request.
QStringList requestKeyColumns()
{
    QStringList out;
    // Runs only on databases older than version 4, because ADD COLUMN fails when the column
    // already exists; TEXT without a default matches REQUEST_KEY in orderColumns.
    for (const char *orders : {"ORDERS", "ORDERS_OLD"})
        out << QStringLiteral("ALTER TABLE %1 ADD COLUMN REQUEST_KEY TEXT").arg(QLatin1String(orders));
    return out;
}

} // namespace

// Returns -1 when the catalog cannot be read, 0 for a database with neither table, 1 when ORDERS
// exists without a version table, and otherwise the largest recorded version.
int schemaVersion(QSqlDatabase &db, Backend backend, QString *error)
{
    bool hasVersion = false;
    bool hasOrders = false;
    if (!tableExists(db, backend, kVersionTable, &hasVersion, error)
        || !tableExists(db, backend, QStringLiteral("ORDERS"), &hasOrders, error))
        return -1;
    if (!hasVersion)
        return hasOrders ? 1 : 0;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(VERSION) FROM QX_SCHEMA_VERSION")) || !q.next())
        return fail(error, q.lastError().text()), -1;
    // An empty version table gives NULL, which toInt reads as 0, the same as no schema at all.
    return q.value(0).toInt();
}

bool createSchema(QSqlDatabase &db, Backend backend, QString *error)
{
    // The version check and the creation share one transaction, so a refused or failed run leaves
    // nothing behind.
    return inTransaction(db, error, [&] {
        const int version = schemaVersion(db, backend, error);
        if (version < 0)
            return false;
        // 0 creates everything and writes the version row; equal to kSchemaVersion reruns the
        // statements and leaves the version row alone; any version in between must be migrated
        // instead.
        if (version != 0 && version < kSchemaVersion)
            return fail(error, QStringLiteral("the database has schema version %1; migrate it to %2 first")
                                   .arg(version).arg(kSchemaVersion));
        if (version > kSchemaVersion)
            return fail(error, QStringLiteral("the database has schema version %1, newer than this program's %2")
                                   .arg(version).arg(kSchemaVersion));
        return execAll(db, schemaStatements(backend), error)
            && (version == kSchemaVersion || execAll(db, versionStatements(), error));
    });
}

bool checkCentralDatabase(const DbConfig &config, QString *message)
{
    // Opening would create an empty file, owned by whoever asked.
    if (config.backend == Backend::Sqlite && !QFileInfo::exists(config.sqlitePath))
        return fail(message, QStringLiteral("the database file %1 does not exist (qx_db create)").arg(config.sqlitePath));
    // The QSqlDatabase lives only in the inner block, so no copy of the connection remains when
    // closeDatabase(name) runs.
    const QString name = uniqueConnectionName(QStringLiteral("check"));
    QString error;
    int version = -1;
    {
        QSqlDatabase db = openDatabase(config, name, &error);
        if (db.isOpen())
            version = schemaVersion(db, config.backend, &error);
    }
    closeDatabase(name);
    // -1 means the file could not be opened or read, and error explains why.
    if (version < 0)
        return fail(message, QStringLiteral("the database cannot be read: %1").arg(error));
    if (version == 0)
        return fail(message, QStringLiteral("the database holds no central schema (qx_db create)"));
    if (version < kSchemaVersion)
        return fail(message, QStringLiteral("the database has schema version %1 (qx_db migrate brings it to %2)")
                                 .arg(version).arg(kSchemaVersion));
    if (version > kSchemaVersion)
        return fail(message, QStringLiteral("the database has schema version %1, newer than this program's %2")
                                 .arg(version).arg(kSchemaVersion));
    if (message)
        *message = QStringLiteral("database ready, schema version %1").arg(version);
    return true;
}

bool migrateSchema(QSqlDatabase &db, Backend backend, int *from, QString *error)
{
    // from receives the version before any check, so a caller learns it even when the migration is
    // refused (-1 when it could not be read).
    return inTransaction(db, error, [&] {
        const int version = schemaVersion(db, backend, error);
        if (from)
            *from = version;
        if (version < 0)
            return false;
        if (version == 0)
            return fail(error, QStringLiteral("the database holds no central schema; create it instead"));
        if (version > kSchemaVersion)
            return fail(error, QStringLiteral("the database has schema version %1, newer than this program's %2")
                                   .arg(version).arg(kSchemaVersion));
        // Version 2 added only the version row, version 3 three tables and
        // triggers, version 4 the request key of the orders. Changes the
        // idempotent statements cannot make (a new column, a changed type)
        // are a step per version here, run before them.
        return (version >= 4 || execAll(db, requestKeyColumns(), error))
            && execAll(db, schemaStatements(backend), error) && execAll(db, versionStatements(), error);
    });
}

} // namespace qx::db
