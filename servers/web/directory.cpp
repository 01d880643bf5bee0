/*
 * Both lookups share lookup(). A blank id is Missing without any query. A query error leaves the
 * status Failed and keeps the message. Otherwise the first row's four columns fill the Party.
 * Stores come from C_COMPANY with the type fixed to "7".
 */
#include "servers/web/directory.h"

namespace qx::web {

namespace {

PartyLookup lookup(WebDb &db, const QString &statement, const QString &id)
{
    PartyLookup out;
    if (id.trimmed().isEmpty()) {
        out.status = LookupStatus::Missing;
        return out;
    }
    const db::QueryResult r = db.run(statement, {id});
    if (!r.ok) {
        out.error = r.errorMessage;
        return out;
    }
    // A first row with fewer than four columns also counts as not found.
    if (r.rows.isEmpty() || r.rows.first().size() < 4) {
        out.status = LookupStatus::Missing;
        return out;
    }
    const QStringList &row = r.rows.first();
    out.status = LookupStatus::Found;
    out.party = {row[0], row[1], row[2], row[3]};
    return out;
}

} // namespace

PartyLookup findAgency(WebDb &db, const QString &id)
{
    return lookup(db, QStringLiteral("SELECT COMID, COMNAME, CTYPE, CATE FROM C_ENTERPRISE WHERE COMID = '%s'"), id);
}

PartyLookup findStore(WebDb &db, const QString &id)
{
    return lookup(db, QStringLiteral("SELECT COMID, COMNAME, '7', CATE FROM C_COMPANY WHERE COMID = '%s'"), id);
}

} // namespace qx::web
