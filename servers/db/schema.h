#pragma once
// The central database's tables, described once and rendered for each
// backend, so that SQLite and PostgreSQL can never drift apart.
#include "servers/db/db_config.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class QSqlDatabase;

namespace qx::db {

enum class ColumnType {
    Identity,  // row number assigned by the database, increasing, never reused
    Key,       // integer primary key copied from another table (archive)
    Text,
    Integer,   // counts, codes, states
    Money,     // whole won
    Real,      // distances, rates
    DateTime,  // Korean wall-clock time, second precision
    CreatedAt, // DateTime defaulting to the database's Korean "now"
};

struct Column {
    QString name;
    ColumnType type;
    QString defaultValue; // a literal both backends accept; empty = none
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<Index> indexes;

    QStringList columnNames() const;
};

// Every table of the central database, in creation order.
const std::vector<Table> &centralTables();
const Table &table(const QString &name);

// Province codes whose address views "VW_ZIPCODE_" + code exist.
const QStringList &provinceCodes();

// Upper-case names of the columns that hold text in any table.
const QSet<QString> &textColumnNames();
// Upper-case names that are a row's integer key in every table that has them.
const QSet<QString> &rowKeyColumnNames();

// The complete DDL for a backend, one statement per entry, idempotent
// (creating over an existing schema changes nothing).
QStringList schemaStatements(Backend backend);

// The schema version this program creates and works with. The database
// records its own in the one row of QX_SCHEMA_VERSION; a database made before
// that table existed is version 1, an empty one version 0.
inline constexpr int kSchemaVersion = 4;

// The version of the schema in the database, or -1 with *error set.
int schemaVersion(QSqlDatabase &db, Backend backend, QString *error);

// Creates the schema in an empty database, or confirms a current one, in one
// transaction. A database of an older version is left alone (see
// migrateSchema), a newer one refused.
bool createSchema(QSqlDatabase &db, Backend backend, QString *error);

// Opens the database and confirms that its schema is the version this
// program works with (the servers' --check); *message tells what was found
// and what to do about it.
bool checkCentralDatabase(const DbConfig &config, QString *message);

// Brings a database of an older schema version to kSchemaVersion in one
// transaction, keeping its rows; *from gets the version found.
bool migrateSchema(QSqlDatabase &db, Backend backend, int *from, QString *error);

} // namespace qx::db
