/*
 * Implements the table tab's controller: the positions of both floors are kept in memory, edited
 * by add, remove, drag and auto-arrange within the session's limit for each floor, and then read
 * and written through the table store. Edits stay local until saveTables writes one floor.
 */
#include "pos/settings/table_set_controller.h"

#include <algorithm>

namespace qx::pos {

// Row by row: table i goes to column i % across and row i / across, stepping by size plus
// TableGap; e.g. across 5 puts table 7 at (396, 142) for 193x137 tables.
QList<QPoint> autoArrangePositions(int count, int across, QSize tableSize)
{
    QList<QPoint> positions;
    across = std::max(across, 1);
    for (int i = 0; i < count; ++i)
        positions << QPoint((i % across) * (tableSize.width() + TableSetController::TableGap),
                            (i / across) * (tableSize.height() + TableSetController::TableGap));
    return positions;
}

TableSetController::TableSetController(const TUSER_INFO &session, TmsDB &db, QObject *parent)
    : NoticeSource(parent)
    , m_session(session)
    , m_tables(db, session.StoreID)
{
}

int TableSetController::tableLimit(int floor) const
{
    return floor == 1 ? m_session.F1TableCnt : m_session.F2TableCnt;
}

const QList<QPoint> &TableSetController::tablePositions(int floor) const
{
    // Clamped, so any floor number maps to floor 1 or 2; the edit methods index floor - 1
    // directly.
    return m_positions[std::clamp(floor, 1, FloorCount) - 1];
}

QString TableSetController::tableInfoText() const
{
    return QStringLiteral("1층 : %1, 2층 : %2개의 테이블로 설정되어 있습니다.").arg(m_session.F1TableCnt).arg(m_session.F2TableCnt);
}

void TableSetController::loadTables()
{
    for (int floor = 1; floor <= FloorCount; ++floor)
        loadTables(floor);
}

void TableSetController::loadTables(int floor)
{
    const PosResult<QList<QPoint>> places = m_tables.places(floor);
    // A failed read keeps the floor's previous positions and sends no signal.
    if (!places) {
        failed(QStringLiteral("TfrmPosSet.loadTables"), places.cause(), ReadFailedText);
        return;
    }
    m_positions[floor - 1] = *places;
    emit tablesChanged(floor);
}

void TableSetController::addTable(int floor)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    // Refused once the floor already holds its limit of tables.
    if (positions.size() + 1 > tableLimit(floor)) {
        tell(QStringLiteral("더이상 테이블을 추가하실 수 없습니다."));
        return;
    }
    positions << QPoint(0, 0);
    emit tablesChanged(floor);
}

void TableSetController::removeTable(int floor)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    if (positions.isEmpty()) {
        tell(QStringLiteral("더이상 테이블을 삭제하실 수 없습니다."));
        return;
    }
    positions.removeLast();
    emit tablesChanged(floor);
}

void TableSetController::placeTable(int floor, int index, QPoint topLeft)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    if (index >= 0 && index < positions.size())
        positions[index] = QPoint(std::max(0, topLeft.x()), std::max(0, topLeft.y()));
}

void TableSetController::autoArrange(int floor, int across)
{
    QList<QPoint> &positions = m_positions[floor - 1];
    if (positions.isEmpty())
        return;
    positions = autoArrangePositions(int(positions.size()), across, TableSize);
    emit tablesChanged(floor);
}

void TableSetController::saveTables(int floor)
{
    // Only this floor's list is passed; the store's result decides between a failure message and
    // the confirmation.
    if (const PosWrite saved = m_tables.savePlaces(floor, m_positions[floor - 1]); !saved) {
        failed(QStringLiteral("TfrmPosSet.saveTables"), saved.cause(), WriteFailedText);
        return;
    }
    tell(QStringLiteral("설정되었습니다."));
}

} // namespace qx::pos
