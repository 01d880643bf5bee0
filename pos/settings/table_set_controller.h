#pragma once
// The settings' "테이블 설정" tab without widgets: where the tables of both
// floors stand, within the number the session allows a floor.
#include "core/session.h"
#include "pos/pos_notice.h"
#include "pos/table_store.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace qx::pos {

class TmsDB;

class TableSetController : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int FloorCount = 2;
    static constexpr QSize TableSize{193, 137};
    static constexpr int TableGap = 5;

    TableSetController(const TUSER_INFO &session, TmsDB &db, QObject *parent = nullptr);

    // Both floors as stored.
    void loadTables();
    int tableLimit(int floor) const;
    const QList<QPoint> &tablePositions(int floor) const;
    void addTable(int floor);
    void removeTable(int floor);
    void placeTable(int floor, int index, QPoint topLeft);
    void autoArrange(int floor, int across);
    // "설정 저장" of a floor; rows of removed positions are deleted.
    void saveTables(int floor);
    QString tableInfoText() const;

signals:
    void tablesChanged(int floor);

private:
    void loadTables(int floor);

    const TUSER_INFO &m_session;
    TableStore m_tables;
    QList<QPoint> m_positions[FloorCount];
};

// Top-left corners of table i when `across` tables stand in a row.
QList<QPoint> autoArrangePositions(int count, int across, QSize tableSize);

} // namespace qx::pos
