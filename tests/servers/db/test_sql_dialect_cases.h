#pragma once
// Statements whose translated result is checked by running it on a real
// backend: the same table serves SQLite and PostgreSQL, so both prove the
// same behaviour.
#include "servers/db/dialect/sql_dialect.h"

#include <QSqlDatabase>
#include <QStringList>

namespace qx::sql::test {

// Columns of the fixture that hold text, as the central database would say.
bool fixtureTextColumn(std::string_view column);

// Creates and fills the fixture tables T, NUMS and CATEGORY on `db`.
void createFixture(QSqlDatabase &db, Dialect dialect);

// QTest data rows: "mssql" and "expected" (first column of every row, joined by ",").
void addValueCases();

// Body of a data-driven test over addValueCases().
void checkValueCase(QSqlDatabase &db, Dialect dialect);

// GETDATE() and GETDATE() - 1 read back as Korean time, whatever the zone of the session.
void checkKoreanNow(QSqlDatabase &db, Dialect dialect);

} // namespace qx::sql::test
