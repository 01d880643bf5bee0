/*
 * Reads and writes table positions in `set_table` for one store and floor through `TmsDB`.
 * `places` returns one top-left point per row, ordered by `table_no`. `savePlaces` upserts one row
 * per list index, then deletes rows numbered at or past the list's length, so the next read
 * returns the same list. The store id is read through a reference at each statement. Any failing
 * statement ends the call with that failure, and later tables are left unwritten.
 */
#include "pos/table_store.h"

#include "pos/pos_database.h"

#include <QSqlRecord>

namespace qx::pos {

namespace {

const QString Cid = QStringLiteral("cid");

} // namespace

TableStore::TableStore(TmsDB &db, const QString &storeId)
    : m_db(db)
    , m_storeId(storeId)
{
}

PosResult<QList<QPoint>> TableStore::places(int floor)
{
    const PosResult<PosRows> rows = m_db.select(QStringLiteral("select * from set_table where uid > 0"
                                                               " and cid =:cid"
                                                               " and sfloor =:sfloor"
                                                               " order by table_no asc"),
                                                {{Cid, m_storeId}, {QStringLiteral("sfloor"), floor}});
    // The failed select is returned as this function's result unchanged.
    if (!rows)
        return rows;
    QList<QPoint> places;
    for (const QSqlRecord &row : *rows)
        places << QPoint(int(number(row, "p_left")), int(number(row, "p_top")));
    return places;
}

PosWrite TableStore::savePlaces(int floor, const QList<QPoint> &places)
{
    for (int i = 0; i < places.size(); ++i) {
        // Store, floor and list index together identify one table row.
        const QVariantMap key{{Cid, m_storeId}, {QStringLiteral("sfloor"), floor}, {QStringLiteral("table_no"), i}};
        // The lookup decides between insert and update, so a table keeps a single row.
        const PosResult<PosRows> existing = m_db.select(QStringLiteral("select * from set_table where uid > 0"
                                                                       " and cid=:cid"
                                                                       " and sfloor=:sfloor"
                                                                       " and table_no=:table_no"),
                                                        key);
        if (!existing)
            return existing;
        QVariantMap values = key;
        values.insert(QStringLiteral("p_top"), places[i].y());
        values.insert(QStringLiteral("p_left"), places[i].x());
        // A new row gets zero width, height and `room_yn`; an update changes only `p_top` and
        // `p_left`, so other columns of an existing row are kept.
        const PosWrite saved = existing->isEmpty()
            ? written(m_db.insert(QStringLiteral("insert into set_table (cid, sfloor, table_no, p_top, p_left, t_width, t_height, room_yn)"
                                                 " VALUES (:cid, :sfloor, :table_no, :p_top, :p_left, 0, 0, 0)"),
                                  values))
            : m_db.execute(QStringLiteral("update set_table SET"
                                          "   p_top = :p_top"
                                          "  ,p_left = :p_left"
                                          " WHERE"
                                          " cid = :cid"
                                          " and sfloor = :sfloor"
                                          " and table_no = :table_no"),
                           values);
        if (!saved)
            return saved;
    }
    // With 8 places, rows with `table_no` ≥ 8 are removed; an empty list deletes every table on
    // the floor.
    return m_db.execute(QStringLiteral("delete from set_table where cid=:cid and sfloor=:sfloor and table_no >= :count"),
                        {{Cid, m_storeId}, {QStringLiteral("sfloor"), floor}, {QStringLiteral("count"), int(places.size())}});
}

} // namespace qx::pos
