/*
 * Holds the SQL for the `member` table, always scoped to one store through the `cid` column. Every
 * read goes through select(), which adds a caller's condition to one base query and turns each row
 * into a MemberRecord with memberOf. The writes bind named values built by detailsOf, adding
 * points, date and store where a statement needs them. The store id is held by reference, so each
 * statement uses whatever store the session holds at that moment.
 */
#include "pos/customer_store.h"

#include "pos/pos_database.h"

#include <QSqlRecord>

namespace qx::pos {

namespace {

// Name of the store-id parameter that every select must bind.
const QString Cid = QStringLiteral("cid");

// Maps the columns to MemberRecord's fields in their declared order; changing that struct's field
// order means changing this list too.
MemberRecord memberOf(const QSqlRecord &row)
{
    return MemberRecord{number(row, "uid"),       text(row, "tel"),     text(row, "names"),
                        text(row, "zip1"),        text(row, "zip2"),    text(row, "zipcode"),
                        text(row, "gps_lat"),     text(row, "gps_lon"), number(row, "point")};
}

// Named values for the shared placeholders; `uid` is included for the WHERE of both updates.
// Points are left out so that updateDetails cannot touch the balance.
QVariantMap detailsOf(const MemberRecord &member)
{
    return {{QStringLiteral("tel"), member.tel},         {QStringLiteral("names"), member.name},
            {QStringLiteral("zip1"), member.addr1},      {QStringLiteral("zip2"), member.addr2},
            {QStringLiteral("zipcode"), member.zipcode}, {QStringLiteral("gps_lat"), member.lat},
            {QStringLiteral("gps_lon"), member.lon},     {QStringLiteral("uid"), member.uid}};
}

} // namespace

// Name, zipcode, uid and points are dropped; a delivery needs only telephone, address and place.
Customer customerOf(const MemberRecord &member)
{
    return Customer{member.tel, member.addr1, member.addr2, member.lat, member.lon};
}

CustomerStore::CustomerStore(TmsDB &db, const QString &storeId)
    : m_db(db)
    , m_storeId(storeId)
{
}

// `condition` is appended right after `cid=:cid`, so it must begin with a space and " and …" or "
// order by …", and `params` must bind `cid`. Rows with uid 0 or below are never returned.
PosResult<QList<MemberRecord>> CustomerStore::select(const QString &condition, const QVariantMap &params)
{
    return rowsOf(m_db.select(QStringLiteral("select * from member where uid > 0 and cid=:cid") + condition, params), &memberOf);
}

PosResult<QList<MemberRecord>> CustomerStore::members(const QString &search)
{
    QVariantMap params{{Cid, m_storeId}};
    QString condition;
    if (!search.trimmed().isEmpty()) {
        // For example, a search of " 123 " becomes "%123%", which matches a telephone or name
        // containing "123" anywhere.
        const QString pattern = QLatin1Char('%') + search.trimmed() + QLatin1Char('%');
        condition = QStringLiteral(" and (tel like :tel_search or names like :name_search)");
        // The same pattern is bound under two names, one for each placeholder in the condition.
        params.insert(QStringLiteral("tel_search"), pattern);
        params.insert(QStringLiteral("name_search"), pattern);
    }
    return select(condition + QStringLiteral(" order by uid desc"), params);
}

PosResult<QList<MemberRecord>> CustomerStore::withTel(const QString &tel)
{
    return select(QStringLiteral(" and tel=:tel order by uid asc"), {{Cid, m_storeId}, {QStringLiteral("tel"), tel}});
}

// False when this store has no row with that uid; a failed read is passed on unchanged.
PosResult<bool> CustomerStore::isStored(qint64 uid)
{
    const PosResult<QList<MemberRecord>> rows = select(QStringLiteral(" and uid=:uid"), {{Cid, m_storeId}, {QStringLiteral("uid"), uid}});
    if (!rows)
        return rows;
    return !rows->isEmpty();
}

// The new row gets the current time as `wdate` and the session's store as `cid`; its uid comes
// from the database through TmsDB::insert.
PosResult<qint64> CustomerStore::add(const MemberRecord &member)
{
    QVariantMap values = detailsOf(member);
    values.insert(QStringLiteral("point"), member.point);
    values.insert(QStringLiteral("wdate"), nowText());
    values.insert(Cid, m_storeId);
    return m_db.insert(QStringLiteral("insert into member (tel, names, zip1, zip2, zipcode, gps_lat, gps_lon, point, wdate, cid)"
                                      " VALUES (:tel, :names, :zip1, :zip2, :zipcode, :gps_lat, :gps_lon, :point, :wdate, :cid)"),
                       values);
}

// Matches on uid alone, not on store.
PosWrite CustomerStore::update(const MemberRecord &member)
{
    QVariantMap values = detailsOf(member);
    values.insert(QStringLiteral("point"), member.point);
    return m_db.execute(QStringLiteral("update member SET           "
                                       "   tel = :tel               "
                                       "  ,names = :names           "
                                       "  ,zip1 = :zip1             "
                                       "  ,zip2 = :zip2             "
                                       "  ,zipcode = :zipcode       "
                                       "  ,gps_lat = :gps_lat       "
                                       "  ,gps_lon = :gps_lon       "
                                       "  ,point = :point           "
                                       "WHERE uid = :uid            "),
                        values);
}

PosWrite CustomerStore::updateDetails(const MemberRecord &member)
{
    return m_db.execute(QStringLiteral("update member SET"
                                       "   tel = :tel"
                                       "  ,names = :names"
                                       "  ,zip1 = :zip1"
                                       "  ,zip2 = :zip2"
                                       "  ,zipcode = :zipcode"
                                       "  ,gps_lat = :gps_lat"
                                       "  ,gps_lon = :gps_lon"
                                       " WHERE uid = :uid"),
                        detailsOf(member));
}

PosWrite CustomerStore::remove(qint64 uid)
{
    return m_db.execute(QStringLiteral("delete from member "
                                       " where uid = :uid"),
                        {{QStringLiteral("uid"), uid}});
}

// For example, with a balance of 300, a change of -200 leaves 100, but a change of -500 fails the
// `>= 0` test, so no row is updated and the balance stays 300. The change is bound twice, once for
// each place it appears.
PosWrite CustomerStore::addPoints(qint64 uid, qint64 change)
{
    return m_db.execute(QStringLiteral("update member SET point = point + :change WHERE uid = :uid"
                                       " and point + :change2 >= 0"),
                        {{QStringLiteral("change"), change}, {QStringLiteral("change2"), change}, {QStringLiteral("uid"), uid}});
}

} // namespace qx::pos
