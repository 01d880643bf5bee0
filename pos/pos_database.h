#pragma once
// `TmsDB`: the point of sale's own database, reached directly through Qt SQL
// (not through the middleware). A local SQLite file by default, PostgreSQL
// for a restaurant with several stations. The screens write their statements
// in the T-SQL shapes they always had; this module rewrites them for the
// backend with the central database's dialect layer.
#include "core/settings.h"
#include "pos/pos_result.h"
#include "servers/db/dialect/sql_dialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qx::pos {

/* [Pos] section of QX_env.ini.

   Backend  = sqlite | postgres     (default sqlite)
   Database = pos.db                SQLite file (relative to the program folder),
                                    or the PostgreSQL database name
   Host, Port, User, Password       PostgreSQL only; no built-in password
   Schema                           PostgreSQL schema (empty: the server's default) */
struct PosDatabaseSettings {
    sql::Dialect backend = sql::Dialect::Sqlite;
    QString database = QStringLiteral("pos.db");
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString schema;
    // Where a relative SQLite file lies: the settings file's folder (the
    // program folder); empty for the working directory.
    QString folder;

    static PosDatabaseSettings load(const IniFile &ini);
};

// Newest layout of the tables; stored in pos_schema and raised step by step.
inline constexpr int PosSchemaVersion = 3;

using PosRows = QList<QSqlRecord>;

// A column of a selected row by name, as text or as a number.
inline QString text(const QSqlRecord &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

inline qint64 number(const QSqlRecord &row, const char *column)
{
    return row.value(QLatin1String(column)).toLongLong();
}

// Every row of a select's answer as a record of the store's row type.
template <typename Row>
PosResult<QList<Row>> rowsOf(const PosResult<PosRows> &rows, Row (*map)(const QSqlRecord &))
{
    if (!rows)
        return rows;
    QList<Row> mapped;
    mapped.reserve(rows->size());
    for (const QSqlRecord &row : *rows)
        mapped << map(row);
    return mapped;
}

class TmsDB {
public:
    explicit TmsDB(PosDatabaseSettings settings);
    ~TmsDB();
    TmsDB(const TmsDB &) = delete;
    TmsDB &operator=(const TmsDB &) = delete;

    // Opens the connection when it is closed and brings the tables up to
    // PosSchemaVersion; false (with lastError) when either fails.
    bool DBConnect();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }
    sql::Dialect backend() const { return m_settings.backend; }
    int schemaVersion();

    // Runs a select written in T-SQL with ":name" parameters.
    PosResult<PosRows> select(const QString &tsql, const QVariantMap &params = {});
    // Runs an insert, update or delete.
    PosWrite execute(const QString &tsql, const QVariantMap &params = {});
    // Runs an insert and returns the uid the database gave the new row. Two
    // stations inserting at once each get their own row's key (reading "the
    // highest uid of the store" afterwards could return the other's).
    PosResult<qint64> insert(const QString &tsql, const QVariantMap &params = {});

    // Statements that must land together (a sale and the lines it settles)
    // run between these; rollback undoes them all.
    PosWrite transaction();
    PosWrite commit();
    void rollback();

    // The connection, for tests that look under the statements.
    QSqlDatabase connection() const;

private:
    bool migrate();
    std::optional<QString> translated(const QString &tsql);
    std::optional<QSqlQuery> run(const QString &tsql, const QVariantMap &params);

    PosDatabaseSettings m_settings;
    QString m_connectionName;
    QString m_lastError;
};

// A date-time column as the screens show and compare it: "yyyy-MM-dd hh:mm:ss".
QString dateTimeText(const QVariant &value);
// The local time now in that form (the clock seam's time).
QString nowText();

} // namespace qx::pos
