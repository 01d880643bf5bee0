/*
 * Builds the SQL that installs the credential counter. It starts with a statement that inserts the
 * single row with EPOCH 0 only when the table is empty, then adds triggers on each table in
 * kAccountTables that raise EPOCH by one. SQLite gets separate update and delete triggers per
 * table; PostgreSQL gets one shared trigger function and a statement-level trigger per table.
 */
#include "servers/db/credential_epoch.h"

namespace qx::db {
namespace {

struct AccountTable {
    const char *table;
    const char *credentialColumns;
};

// Only updates to the listed columns move the counter; changes to other columns leave it alone.
constexpr AccountTable kAccountTables[] = {
    {"C_COMPANY", "PASSWD, CSTATE"},
    {"C_ENTERPRISE", "PASSWD, CSTATE, CTYPE"},
};

const QString kMove = QStringLiteral("UPDATE CREDENTIAL_EPOCH SET EPOCH = EPOCH + 1");

QStringList sqliteTriggers()
{
    QStringList statements;
    for (const AccountTable &accounts : kAccountTables) {
        const QString table = QString::fromLatin1(accounts.table);
        // IF NOT EXISTS makes reruns harmless; for C_COMPANY the name is
        // TR_C_COMPANY_CREDENTIAL_UPDATE.
        statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS TR_%1_CREDENTIAL_UPDATE AFTER UPDATE OF %2 ON %1 "
                                     "BEGIN %3; END")
                          .arg(table, QString::fromLatin1(accounts.credentialColumns), kMove)
                   << QStringLiteral("CREATE TRIGGER IF NOT EXISTS TR_%1_CREDENTIAL_DELETE AFTER DELETE ON %1 "
                                     "BEGIN %2; END")
                          .arg(table, kMove);
    }
    return statements;
}

QStringList postgresTriggers()
{
    QStringList statements{QStringLiteral("CREATE OR REPLACE FUNCTION qx_credential_change() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $fn$\nBEGIN\n%1;\nRETURN NULL;\nEND\n$fn$")
                               .arg(kMove)};
    for (const AccountTable &accounts : kAccountTables)
        statements << QStringLiteral("CREATE OR REPLACE TRIGGER TR_%1_CREDENTIAL AFTER UPDATE OF %2 OR DELETE ON %1 "
                                     "FOR EACH STATEMENT EXECUTE FUNCTION qx_credential_change()")
                          .arg(QString::fromLatin1(accounts.table), QString::fromLatin1(accounts.credentialColumns));
    return statements;
}

} // namespace

QStringList credentialEpochStatements(Backend backend)
{
    // The NOT EXISTS guard keeps a single row when the statements run again.
    const QString row = QStringLiteral(
        "INSERT INTO CREDENTIAL_EPOCH (EPOCH) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM CREDENTIAL_EPOCH)");
    return QStringList{row} + (backend == Backend::Postgres ? postgresTriggers() : sqliteTriggers());
}

} // namespace qx::db
