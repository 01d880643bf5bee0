/*
 * Stores and reads an agency's delay type in WEB_DELAY_STATE. storeDelayState checks delayType and
 * adm_id, finds the agency, checks mayChange for the caller, then updates the row or inserts one
 * within a single batch. delayStateOf finds the agency and returns the stored type, or "1" when it
 * has no row. Both go through refusal(), so an unknown id gives 404 and a failed lookup gives a
 * database error before the table is touched.
 */
#include "servers/web/delay_state.h"

#include "core/sql_text.h"
#include "servers/web/directory.h"

namespace qx::web {

namespace {

const QString kSmooth = QStringLiteral("1");

bool isDelayType(const QString &value)
{
    // Only an exact match counts; the caller trims the value first.
    return value == QLatin1String("1") || value == QLatin1String("2") || value == QLatin1String("3");
}

// Missing or failed lookups answer before any write.
std::optional<Reply> refusal(const PartyLookup &agency)
{
    switch (agency.status) {
    case LookupStatus::Found: return std::nullopt;
    case LookupStatus::Missing: return Reply::text(404, QStringLiteral("등록되지 않은 대리점입니다."));
    // Failed breaks out of the switch and falls through to the database error.
    case LookupStatus::Failed: break;
    }
    return Reply::databaseError(agency.error);
}

} // namespace

Reply storeDelayState(WebDb &db, const Params &form, const SessionIdentity &who)
{
    const QString delayType = form.value(QStringLiteral("delayType")).trimmed();
    if (!isDelayType(delayType))
        return Reply::text(400, QStringLiteral("delayType은 1, 2, 3 중 하나여야 합니다."));
    const QString agencyId = form.value(QStringLiteral("adm_id"));
    if (agencyId.trimmed().isEmpty())
        return Reply::text(400, QStringLiteral("adm_id가 없습니다."));
    const PartyLookup agency = findAgency(db, agencyId);
    if (const std::optional<Reply> refused = refusal(agency))
        return *refused;
    if (!mayChange(db, who, agency.party))
        return outsideReach();

    // failure stays default unless a statement fails. An empty errorCode is read as success below.
    db::QueryResult failure;
    // Only this server writes the table, and its batches never interleave,
    // so update-then-insert cannot race.
    db.batch([&](db::CentralDb &connection) {
        const auto update = fillSql(QStringLiteral("UPDATE WEB_DELAY_STATE SET DELAY_TYPE = '%s', MDATE = GETDATE() "
                                                   "WHERE AGENCY_ID = '%s'"),
                                    {delayType, agency.party.id});
        db::QueryResult r = connection.run(*update);
        // If no row was updated, the agency has none yet, so one is inserted. A failed update
        // skips the insert.
        if (r.ok && r.rowsAffected < 1) {
            const auto insert = fillSql(QStringLiteral("INSERT INTO WEB_DELAY_STATE (AGENCY_ID, DELAY_TYPE, MDATE) "
                                                       "VALUES ('%s', '%s', GETDATE())"),
                                        {agency.party.id, delayType});
            r = connection.run(*insert);
        }
        if (!r.ok)
            failure = r;
    });
    if (!failure.errorCode.isEmpty())
        return Reply::databaseError(failure.errorMessage);
    return Reply::text(200, QStringLiteral("OK"));
}

Reply delayStateOf(WebDb &db, const QString &agencyId)
{
    const PartyLookup agency = findAgency(db, agencyId);
    if (const std::optional<Reply> refused = refusal(agency))
        return *refused;
    const db::QueryResult r =
        db.run(QStringLiteral("SELECT DELAY_TYPE FROM WEB_DELAY_STATE WHERE AGENCY_ID = '%s'"), {agency.party.id});
    if (!r.ok)
        return Reply::databaseError(r.errorMessage);
    // An agency with no row reads as "1", smooth.
    const QString state = r.rows.isEmpty() ? kSmooth : r.rows.first().value(0);
    // The body is just the bare digit, sent as text/html.
    return {200, QByteArrayLiteral("text/html; charset=utf-8"), state.toUtf8()};
}

} // namespace qx::web
