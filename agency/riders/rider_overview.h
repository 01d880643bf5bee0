#pragma once
#include "agency/agency_session.h"
#include "core/notice.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>

namespace qx {
class Requests;
}

namespace qx::agency {

// An address as a rider's panel shows it: without its province and district
// ("서울특별시 강남구"), which every order of an agency shares and which would
// fill the narrow column; an address of two words or fewer stays whole.
QString placeText(const QString &address);

// One order in a rider's panel of the dispatch overview.
struct RiderOrderLine {
    QString uid;
    QString state;   // "대기" ... "문의"; empty for codes outside 1..10
    QString time;    // "hh:nn": dispatch time below state 8, finish time otherwise
    QString start;   // start address and detail
    QString arrive;  // destination address and detail
};

// One rider panel (`TframeRiderState`): the header line and today's orders.
struct RiderPanel {
    QString riderId;
    QString info;       // D_TEL + "/" + D_NAME
    QString state;      // "출근", "퇴근" or empty without a GOTOWORK row
    QString orderCount; // finished orders in the range
    QList<RiderOrderLine> orders;
};

// The dispatch overview "기사배차현황" (`TfrmRiderOperateState`) without its
// widgets: one panel per rider of the agency for the board's date range.
// A read the server refuses is told through `notice`.
class RiderOverview : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int PanelWidth = 281;
    static constexpr int PanelHeight = 241;
    static constexpr int CellWidth = 285;
    static constexpr int CellHeight = 250;
    static constexpr int PanelsPerRow = 4;

    RiderOverview(AgencySession session, Requests &requests);

    // Every rider, newest first; empty when the request fails.
    QList<RiderPanel> load(const QDate &start, const QDate &end);
    // Where the panel of the n-th rider sits (rows of four cells).
    static QRect panelGeometry(int index);
    // The overview's own state names (8 is "종료" here).
    static QString stateName(const QString &code);

private:
    // RiderInfo: the header labels; cleared when the rider has no row.
    void RiderInfo(RiderPanel &panel, const QString &start, const QString &end);
    // RList: the order lines.
    void RList(RiderPanel &panel, const QString &start, const QString &end);

    AgencySession m_session;
    Requests &m_requests;
};

} // namespace qx::agency
