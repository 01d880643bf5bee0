/*
 * Runs the point of sale's database on SQLite or PostgreSQL, as chosen by the `Pos` section of an
 * ini file. Each TmsDB owns one uniquely named Qt connection. The connection opens lazily on the
 * first statement, and on every successful open the schema is brought up to PosSchemaVersion
 * through numbered migration steps. Statements arrive as text that sql::translate rewrites for the
 * backend, with posTextColumn telling it which columns hold text. select, execute and insert all
 * go through run, and each failure leaves its message in m_lastError. transaction, commit and
 * rollback act on that same connection, so the statements a caller runs between them share it.
 */
#include "pos/pos_database.h"

#include "core/clock.h"
#include "core/log.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <set>
#include <string>

namespace qx::pos {

namespace {

// 19 characters, the width of the VARCHAR(19) date columns and of the cut in dateTimeText.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The counter is static and shared by every TmsDB. fetchAndAddRelaxed returns the old value, so
// the first instance gets qx_pos_0 and the next gets qx_pos_1. Qt keys connections by name, so two
// instances never share one.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("qx_pos_%1").arg(counter.fetchAndAddRelaxed(1));
}

// Columns that hold text, so that `+` next to them joins text.
bool posTextColumn(std::string_view column)
{
    // The names are stored upper-case and the argument is upper-cased before the lookup, so
    // "member_tel" and "MEMBER_TEL" both match. A column missing from the set, such as s_price,
    // counts as not text.
    static const std::set<std::string, std::less<>> kText = {
        "CID", "SHOP_ID", "LCODE", "LNAME", "CATEGORY", "P_NAME", "P_CODE", "WDATE", "MENU_NAME", "MENU_CODE",
        "MEMBER_TEL", "TEL", "NAMES", "ZIP1", "ZIP2", "ZIPCODE", "GPS_LAT", "GPS_LON", "COMPORT1", "COMPORT2",
        "COMPORT3", "COMPORT1_RATE", "COMPORT2_RATE", "COMPORT3_RATE", "CANCEL_DATE", "CANCEL_1ST_DATE",
        "CANCEL_2ND_DATE", "RESULT_CARD_NUM", "RESULT_OK_NUM", "RESULT_SALE_DATE", "RESULT_SALE_TIME",
        "RESULT_SEQ_NUM", "RESULT_STORE_NUM", "RESULT_STORE_ID", "WORK_FINISH_DATE"};
    // The copy is upper-cased through unsigned char, because std::toupper needs non-negative
    // values for bytes above 127.
    std::string upper(column);
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return kText.contains(upper);
}

// Column lists of the seven tables; "uid" is added by createTable.
struct TableDefinition {
    const char *name;
    const char *columns;
};

// Text columns here are the ones listed in posTextColumn. Every table keys its rows by store in
// cid, except store_set, which uses shop_id.
constexpr std::array<TableDefinition, 7> kTablesV1 = {{
    {"category", "cid VARCHAR(20) NOT NULL, lcode VARCHAR(2), lname VARCHAR(100), sort INTEGER"},
    {"product_item",
     "cid VARCHAR(20) NOT NULL, category VARCHAR(2), p_name VARCHAR(100), p_code VARCHAR(10),"
     " price_s INTEGER DEFAULT 0, price_p INTEGER DEFAULT 0, price_d INTEGER DEFAULT 0,"
     " price_s2 INTEGER DEFAULT 0, price_p2 INTEGER DEFAULT 0, price_d2 INTEGER DEFAULT 0,"
     " set_menu INTEGER DEFAULT 0, service_menu INTEGER DEFAULT 0, coupon_menu INTEGER DEFAULT 0,"
     " tax_yn INTEGER DEFAULT 1, point_rate INTEGER DEFAULT 0, wdate VARCHAR(19), sort INTEGER"},
    {"store_set",
     "shop_id VARCHAR(20) NOT NULL, use_check INTEGER DEFAULT 0, use_call_star INTEGER DEFAULT 0,"
     " use_kitchen_print INTEGER DEFAULT 0, comport1 VARCHAR(10), comport1_rate VARCHAR(10),"
     " comport2 VARCHAR(10), comport2_rate VARCHAR(10), comport3 VARCHAR(10), comport3_rate VARCHAR(10),"
     " call_print INTEGER DEFAULT 0, auto_sms INTEGER DEFAULT 0, dual_monitor INTEGER DEFAULT 0"},
    {"set_table",
     "cid VARCHAR(20) NOT NULL, sfloor INTEGER, table_no INTEGER, p_top INTEGER, p_left INTEGER,"
     " t_width INTEGER DEFAULT 0, t_height INTEGER DEFAULT 0, room_yn INTEGER DEFAULT 0"},
    {"order_list",
     "cid VARCHAR(20) NOT NULL, floor_no INTEGER, table_no INTEGER, menu_name VARCHAR(100),"
     " menu_code VARCHAR(10), s_cnt INTEGER DEFAULT 0, s_danga INTEGER DEFAULT 0, s_price INTEGER DEFAULT 0,"
     " add_price INTEGER DEFAULT 0, wdate VARCHAR(19), order_status INTEGER DEFAULT 0,"
     " service_yn INTEGER DEFAULT 0, packing_yn INTEGER DEFAULT 0, bowl_yn INTEGER DEFAULT 0,"
     " bowl_return_chk INTEGER DEFAULT 0, double_m INTEGER DEFAULT 0, delivery_yn INTEGER DEFAULT 0,"
     " delivery_idx INTEGER DEFAULT 0, member_tel VARCHAR(20), order_sale_uid INTEGER DEFAULT 0"},
    {"order_sale",
     "cid VARCHAR(20) NOT NULL, floor_no INTEGER, table_no INTEGER, tot_price INTEGER DEFAULT 0,"
     " price_1st INTEGER, price_2nd INTEGER, price_1st_method INTEGER DEFAULT 0,"
     " price_2nd_method INTEGER DEFAULT 0, buy_type INTEGER DEFAULT 0, wdate VARCHAR(19),"
     " cancel_yn INTEGER DEFAULT 0, cancel_date VARCHAR(19), cancel_1st_price INTEGER,"
     " cancel_1st_date VARCHAR(19), cancel_2nd_price INTEGER, cancel_2nd_date VARCHAR(19),"
     " result_card_num VARCHAR(40), result_ok_num VARCHAR(40), result_sale_date VARCHAR(20),"
     " result_sale_time VARCHAR(20), result_seq_num VARCHAR(40), result_store_num VARCHAR(40),"
     " result_store_id VARCHAR(40), work_finish_chk INTEGER DEFAULT 0, work_finish_date VARCHAR(19)"},
    {"member",
     "cid VARCHAR(20) NOT NULL, tel VARCHAR(20), names VARCHAR(100), zip1 VARCHAR(200), zip2 VARCHAR(200),"
     " zipcode VARCHAR(10), gps_lat VARCHAR(20), gps_lon VARCHAR(20), point INTEGER DEFAULT 0,"
     " wdate VARCHAR(19)"},
}};

// The lookups every screen makes go by the store first.
constexpr std::array kIndexesV1 = {
    "CREATE INDEX ix_category_cid ON category (cid, sort)",
    "CREATE INDEX ix_product_item_cid ON product_item (cid, category, sort)",
    "CREATE UNIQUE INDEX ix_store_set_shop ON store_set (shop_id)",
    "CREATE INDEX ix_set_table_cid ON set_table (cid, sfloor, table_no)",
    "CREATE INDEX ix_order_list_cid ON order_list (cid, order_status, floor_no, table_no)",
    "CREATE INDEX ix_order_list_delivery ON order_list (cid, delivery_yn, delivery_idx)",
    "CREATE INDEX ix_order_sale_cid ON order_sale (cid, wdate)",
    "CREATE INDEX ix_member_tel ON member (cid, tel)",
};

// The customer's deliveries by telephone (caller ID, the customer windows)
// and a payment's lines (the sales list).
constexpr std::array kIndexesV2 = {
    "CREATE INDEX ix_order_list_member ON order_list (cid, member_tel, delivery_yn)",
    "CREATE INDEX ix_order_list_sale ON order_list (cid, order_sale_uid)",
};

// What a payment moved on its customer's points, so that its cancellation
// moves them back.
constexpr std::array kSalePointsV3 = {
    "ALTER TABLE order_sale ADD COLUMN point_member_uid BIGINT DEFAULT 0",
    "ALTER TABLE order_sale ADD COLUMN point_change INTEGER DEFAULT 0",
};

// Both backends get an auto-numbered "uid" column, which insert reads back through RETURNING uid.
// For example, category on SQLite becomes "CREATE TABLE category (uid INTEGER PRIMARY KEY
// AUTOINCREMENT, cid VARCHAR(20) NOT NULL, ...)".
QString createTable(const TableDefinition &table, sql::Dialect backend)
{
    const QString key = backend == sql::Dialect::Postgres ? QStringLiteral("uid BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                                          : QStringLiteral("uid INTEGER PRIMARY KEY AUTOINCREMENT");
    return QStringLiteral("CREATE TABLE %1 (%2, %3)").arg(QLatin1String(table.name), key, QLatin1String(table.columns));
}

// Version 1 creates all seven tables and their indexes, version 2 adds indexes, and version 3 adds
// the sale-points columns. Any other number yields an empty list, so migrate only records that
// version.
QStringList migrationTo(int version, sql::Dialect backend)
{
    QStringList statements;
    if (version == 1) {
        for (const TableDefinition &table : kTablesV1)
            statements << createTable(table, backend);
        for (const char *index : kIndexesV1)
            statements << QLatin1String(index);
    } else if (version == 2) {
        for (const char *index : kIndexesV2)
            statements << QLatin1String(index);
    } else if (version == 3) {
        for (const char *column : kSalePointsV3)
            statements << QLatin1String(column);
    }
    return statements;
}

} // namespace

// A key that is empty or absent keeps the default already in `s`. The folder is the ini file's own
// directory, and it stays unchanged when the ini has no file name.
PosDatabaseSettings PosDatabaseSettings::load(const IniFile &ini)
{
    PosDatabaseSettings s;
    if (!ini.fileName().isEmpty())
        s.folder = QFileInfo(ini.fileName()).absolutePath();
    const QString section = QStringLiteral("Pos");
    // Values are trimmed, and only a non-empty value replaces the default.
    const auto text = [&](const char *key, QString &field) {
        const QString value = ini.readString(section, QLatin1String(key)).trimmed();
        if (!value.isEmpty())
            field = value;
    };
    // Only "postgres", in any letter case, selects PostgreSQL; any other value keeps the default
    // backend.
    if (ini.readString(section, QStringLiteral("Backend")).trimmed().compare(QStringLiteral("postgres"), Qt::CaseInsensitive) == 0)
        s.backend = sql::Dialect::Postgres;
    text("Database", s.database);
    text("Host", s.host);
    text("User", s.user);
    text("Schema", s.schema);
    // The password is taken untrimmed, and it is taken even when empty, so spaces in it survive.
    s.password = ini.readString(section, QStringLiteral("Password"));
    // The current port is the fallback, and an out-of-range value such as Port=70000 also leaves
    // it as it was.
    const int port = ini.readInteger(section, QStringLiteral("Port"), s.port);
    if (port > 0 && port < 65536)
        s.port = port;
    return s;
}

// Only the connection name is fixed here; nothing is opened until DBConnect.
TmsDB::TmsDB(PosDatabaseSettings settings)
    : m_settings(std::move(settings))
    , m_connectionName(nextConnectionName())
{
}

// The handle in the inner block must be destroyed before removeDatabase, which Qt expects to find
// no QSqlDatabase copies still alive.
TmsDB::~TmsDB()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase TmsDB::connection() const
{
    // false: the handle is returned without opening it. It is invalid when no connection was ever
    // added under this name.
    return QSqlDatabase::database(m_connectionName, false);
}

bool TmsDB::isOpen() const
{
    return connection().isOpen();
}

// Returns at once when already open. A name registered by an earlier failed attempt is reused
// rather than added again.
bool TmsDB::DBConnect()
{
    if (isOpen())
        return true;
    const bool pg = m_settings.backend == sql::Dialect::Postgres;
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? connection()
        : QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_connectionName);
    if (pg) {
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
    } else {
        // A relative database name is joined to the folder, or to the current directory when no
        // folder is set. An absolute name is kept as it is.
        db.setDatabaseName(QDir(m_settings.folder.isEmpty() ? QDir::currentPath() : m_settings.folder)
                               .absoluteFilePath(m_settings.database));
        // A second station process on the same file waits instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    }
    if (!db.open()) {
        m_lastError = db.lastError().text();
        Log(QStringLiteral("TmsDB.DBConnect:") + m_lastError);
        return false;
    }
    QSqlQuery setup(db);
    // The schema name is escaped as an identifier. On failure the connection is closed, so the
    // next call repeats the whole connect.
    if (pg && !m_settings.schema.isEmpty()
        && !setup.exec(QStringLiteral("SET search_path TO ") + db.driver()->escapeIdentifier(m_settings.schema, QSqlDriver::TableName))) {
        m_lastError = setup.lastError().text();
        db.close();
        return false;
    }
    if (!pg) {
        // WAL lets readers keep working while another connection writes. Its result is not
        // checked.
        setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        setup.finish(); // the pragma answers with a row; an open read blocks the commits below
    }
    // Migration runs on every open. On failure the connection is closed, so isOpen stays false and
    // the next statement tries again.
    if (!migrate()) {
        Log(QStringLiteral("TmsDB.migrate:") + m_lastError);
        db.close();
        return false;
    }
    return true;
}

// Returns 0 when pos_schema is empty or cannot be read, so a fresh database starts at step 1.
int TmsDB::schemaVersion()
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("SELECT version FROM pos_schema")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

// Each step runs in its own transaction, so a failed upgrade leaves the
// previous layout and its data as they were.
bool TmsDB::migrate()
{
    QSqlDatabase db = connection();
    QSqlQuery query(db);
    // Created outside the step transactions, so that schemaVersion always has a table to read.
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pos_schema (version INTEGER NOT NULL)"))) {
        m_lastError = query.lastError().text();
        return false;
    }
    // Example: with version 1 stored and PosSchemaVersion 3, steps 2 and 3 each commit separately.
    // If step 3 fails, version 2 stays recorded. Deleting before inserting keeps exactly one row
    // in pos_schema.
    for (int version = schemaVersion() + 1; version <= PosSchemaVersion; ++version) {
        db.transaction();
        QStringList statements = migrationTo(version, m_settings.backend);
        statements << QStringLiteral("DELETE FROM pos_schema")
                   << QStringLiteral("INSERT INTO pos_schema (version) VALUES (%1)").arg(version);
        for (const QString &statement : std::as_const(statements)) {
            if (!query.exec(statement)) {
                m_lastError = statement + QStringLiteral(": ") + query.lastError().text();
                db.rollback();
                return false;
            }
        }
        if (!db.commit()) {
            m_lastError = db.lastError().text();
            return false;
        }
    }
    return true;
}

// On a failed translation the original text is logged and nothing is returned, so run stops before
// preparing anything.
std::optional<QString> TmsDB::translated(const QString &tsql)
{
    const sql::Translation t = sql::translate(tsql.toStdString(), m_settings.backend, posTextColumn);
    if (!t.ok) {
        m_lastError = QString::fromStdString(t.error);
        Log(QStringLiteral("TmsDB.translate:") + m_lastError + QStringLiteral(": ") + tsql);
        return std::nullopt;
    }
    return QString::fromStdString(t.sql);
}

// Parameter keys are written without the colon: {"uid": 5} binds :uid. Forward-only suits the
// single in-order read done by select and insert. Each failure path sets m_lastError and returns
// nothing.
std::optional<QSqlQuery> TmsDB::run(const QString &tsql, const QVariantMap &params)
{
    if (!DBConnect())
        return std::nullopt;
    const std::optional<QString> sql = translated(tsql);
    if (!sql)
        return std::nullopt;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(*sql)) {
        m_lastError = query.lastError().text();
        Log(QStringLiteral("TmsDB.prepare:") + m_lastError + QStringLiteral(": ") + *sql);
        return std::nullopt;
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        Log(QStringLiteral("TmsDB.exec:") + m_lastError + QStringLiteral(": ") + *sql);
        return std::nullopt;
    }
    return query;
}

// Copies every row as a QSqlRecord. The list is empty, not a failure, when nothing matches.
PosResult<PosRows> TmsDB::select(const QString &tsql, const QVariantMap &params)
{
    std::optional<QSqlQuery> query = run(tsql, params);
    if (!query)
        return PosResult<PosRows>::failure(m_lastError);
    PosRows rows;
    while (query->next())
        rows << query->record();
    return rows;
}

PosWrite TmsDB::execute(const QString &tsql, const QVariantMap &params)
{
    // Any result rows are discarded; only success or failure is reported.
    if (!run(tsql, params))
        return PosWrite::failure(m_lastError);
    return Done{};
}

PosResult<qint64> TmsDB::insert(const QString &tsql, const QVariantMap &params)
{
    // The statement must end where a RETURNING clause can follow it. The first result row holds
    // the new row's uid.
    std::optional<QSqlQuery> query = run(tsql + QStringLiteral(" RETURNING uid"), params);
    if (!query)
        return PosResult<qint64>::failure(m_lastError);
    if (!query->next())
        return PosResult<qint64>::failure(QStringLiteral("no uid returned"));
    return query->value(0).toLongLong();
}

// Connects first, so a transaction can begin before the first statement. A refused begin is
// reported without logging.
PosWrite TmsDB::transaction()
{
    if (!DBConnect())
        return PosWrite::failure(m_lastError);
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return PosWrite::failure(m_lastError);
    }
    return Done{};
}

// Does not connect. After a failed commit it rolls back, so the connection is not left inside a
// transaction.
PosWrite TmsDB::commit()
{
    QSqlDatabase db = connection();
    if (!db.commit()) {
        m_lastError = db.lastError().text();
        Log(QStringLiteral("TmsDB.commit:") + m_lastError);
        db.rollback();
        return PosWrite::failure(m_lastError);
    }
    return Done{};
}

void TmsDB::rollback()
{
    // The result is ignored.
    connection().rollback();
}

// A QDateTime is formatted with DateTimeFormat. Any other value is taken as text and cut to 19
// characters, so "...HH:mm:ss.123" loses ".123".
QString dateTimeText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(DateTimeFormat);
    return value.toString().left(19);
}

// Reads the time from clock() in the same 19-character form the date columns hold.
QString nowText()
{
    return clock().now().toString(DateTimeFormat);
}

} // namespace qx::pos
