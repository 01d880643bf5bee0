#pragma once
// The table layout in the point of sale's database (`set_table`): where each
// table of a floor stands. The settings write it, the room reads it.
#include "pos/pos_result.h"

#include <QList>
#include <QPoint>
#include <QString>

namespace qx::pos {

class TmsDB;

class TableStore {
public:
    // `storeId` is kept by reference: the session's store at each statement.
    TableStore(TmsDB &db, const QString &storeId);

    // The top-left corners of the floor's tables, in table order.
    PosResult<QList<QPoint>> places(int floor);
    // Table i of the floor stands at places[i]; rows of tables past the last
    // are deleted (they would come back at the next loading).
    PosWrite savePlaces(int floor, const QList<QPoint> &places);

private:
    TmsDB &m_db;
    const QString &m_storeId;
};

} // namespace qx::pos
