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

// The complete DDL for a backend, one statement per entry, idempotent
// (creating over an existing schema changes nothing).
QStringList schemaStatements(Backend backend);

// Runs schemaStatements() in one transaction.
bool createSchema(QSqlDatabase &db, Backend backend, QString *error);

} // namespace qx::db
