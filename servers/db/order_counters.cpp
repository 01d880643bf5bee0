/*
 * Generates the trigger DDL that keeps the order boards' counter rows in step with ORDERS. For
 * each owner in kOwners, applyRow writes an INSERT that makes sure the owner's counter row exists
 * and an UPDATE that moves each bucket by the row's match and bumps ETCCNT. Insert triggers add
 * NEW with '+', delete triggers remove OLD with '-', and update triggers first remove OLD and then
 * add NEW, so a changed state or owner moves counts between buckets or rows. SQLite gets three
 * triggers; PostgreSQL gets one function, which picks its blocks from TG_OP, and one trigger.
 */
#include "servers/db/order_counters.h"

namespace qx::db {

namespace {

struct CounterOwner {
    QString table;
    QString keyColumn;
    QString orderColumn;    // the order's column naming the owner
    QString extraCondition; // %1 is the row alias (NEW/OLD)
};

// The agency whose riders carry an order counts it too, unless it is the
// order's own agency (counted once).
const CounterOwner kOwners[] = {
    {QStringLiteral("C_COMPANY_COUNT"), QStringLiteral("STORE_ID"), QStringLiteral("STORE_ID"), {}},
    {QStringLiteral("C_ENTERPRISE_COUNT"), QStringLiteral("AGENCY_ID"), QStringLiteral("AGENCY_ID"), {}},
    {QStringLiteral("C_ENTERPRISE_COUNT"), QStringLiteral("AGENCY_ID"), QStringLiteral("DRIVER_AGENCY_ID"),
     QStringLiteral(" AND %1.DRIVER_AGENCY_ID <> COALESCE(%1.AGENCY_ID, '')")},
};

struct Bucket {
    const char *column;
    const char *condition; // over the row alias %1
};

const Bucket kBuckets[] = {
    {"STATE4", "%1.ORDER_STATE BETWEEN 1 AND 4"},
    {"STATE6", "%1.ORDER_STATE BETWEEN 5 AND 7"},
    {"STATE8", "%1.ORDER_STATE = 8"},
    {"STATE9", "%1.ORDER_STATE = 9"},
    {"FAST", "%1.ORDER_STATE BETWEEN 5 AND 7 AND %1.ORDER_SPEED > 2"},
    {"SLOW", "%1.ORDER_STATE BETWEEN 5 AND 7 AND %1.ORDER_SPEED = 2"},
};

// Adds (sign '+') or removes (sign '-') one order row's contribution to the
// counters of all its owners; either way the change sequence ETCCNT moves.
QStringList applyRow(const QString &row, QChar sign)
{
    QStringList statements;
    for (const CounterOwner &owner : kOwners) {
        const QString key = row + QLatin1Char('.') + owner.orderColumn;
        // Owners whose column is NULL or empty are skipped by both statements, so an order without
        // a store or driver agency touches no row of that table.
        QString condition = QStringLiteral("COALESCE(%1, '') <> ''").arg(key);
        if (!owner.extraCondition.isEmpty())
            condition += owner.extraCondition.arg(row);
        // The INSERT creates a missing counter row; ON CONFLICT with a column target needs a
        // unique constraint on the key column, and it leaves an existing row untouched.
        statements << QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4 ON CONFLICT (%2) DO NOTHING")
                          .arg(owner.table, owner.keyColumn, key, condition);
        QStringList sets;
        // Each bucket adds or subtracts its CASE result: an order in state 6 with speed 3 moves
        // STATE6 and FAST by one, and an update from state 4 to state 8 gives STATE4 minus one,
        // then STATE8 plus one.
        for (const Bucket &b : kBuckets)
            sets << QStringLiteral("%1 = %1 %2 (CASE WHEN %3 THEN 1 ELSE 0 END)")
                        .arg(QLatin1String(b.column), sign, QString::fromLatin1(b.condition).arg(row));
        // ETCCNT rises on both the removing and the adding pass, so one order update raises it by
        // two on each owner row that matches both OLD and NEW.
        sets << QStringLiteral("ETCCNT = ETCCNT + 1");
        statements << QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4 AND %5")
                          .arg(owner.table, sets.join(QStringLiteral(", ")), owner.keyColumn, key, condition);
    }
    return statements;
}

QString body(const QStringList &statements)
{
    // Joins the statements with ';' and ends the last one too, as a trigger body needs.
    return statements.join(QStringLiteral(";\n  ")) + QLatin1Char(';');
}

QStringList sqliteTriggers()
{
    const QStringList removeOld = applyRow(QStringLiteral("OLD"), QLatin1Char('-'));
    const QStringList addNew = applyRow(QStringLiteral("NEW"), QLatin1Char('+'));
    const QString trigger = QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON ORDERS FOR EACH ROW BEGIN\n  %3\nEND");
    return {trigger.arg(QStringLiteral("TR_ORDERS_COUNT_INSERT"), QStringLiteral("INSERT"), body(addNew)),
            trigger.arg(QStringLiteral("TR_ORDERS_COUNT_UPDATE"), QStringLiteral("UPDATE"),
                        body(removeOld + addNew)),
            trigger.arg(QStringLiteral("TR_ORDERS_COUNT_DELETE"), QStringLiteral("DELETE"), body(removeOld))};
}

QStringList postgresTriggers()
{
    // The OLD block runs for UPDATE and DELETE and the NEW block for INSERT and UPDATE; the return
    // value of an AFTER row trigger is ignored, so NULL is enough.
    const QString function = QStringLiteral(
        "CREATE OR REPLACE FUNCTION qx_count_order_change() RETURNS trigger LANGUAGE plpgsql AS $fn$\n"
        "BEGIN\n"
        "IF TG_OP <> 'INSERT' THEN\n  %1\nEND IF;\n"
        "IF TG_OP <> 'DELETE' THEN\n  %2\nEND IF;\n"
        "RETURN NULL;\n"
        "END\n$fn$")
        .arg(body(applyRow(QStringLiteral("OLD"), QLatin1Char('-'))),
             body(applyRow(QStringLiteral("NEW"), QLatin1Char('+'))));
    return {function,
            QStringLiteral("CREATE OR REPLACE TRIGGER TR_ORDERS_COUNT AFTER INSERT OR UPDATE OR DELETE "
                           "ON ORDERS FOR EACH ROW EXECUTE FUNCTION qx_count_order_change()")};
}

} // namespace

QStringList orderCounterTriggerStatements(Backend backend)
{
    // Any backend other than Postgres gets the SQLite form.
    return backend == Backend::Postgres ? postgresTriggers() : sqliteTriggers();
}

} // namespace qx::db
