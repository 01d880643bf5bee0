#pragma once
#include "agency/riders/rider_overview.h"

#include <QDialog>
#include <QFrame>

class QLabel;
class QTableWidget;
class QWidget;

namespace qx::agency {

// One rider's panel (`TframeRiderState`): header line and order grid.
class TframeRiderState : public QFrame {
    Q_OBJECT
public:
    explicit TframeRiderState(const RiderPanel &panel, QWidget *parent = nullptr);

    QString RiderId;

private:
    QLabel *lbRiderInfo = nullptr;
    QLabel *lbRiderState = nullptr;
    QLabel *lbOrderCnt = nullptr;
    QTableWidget *ngOrderList = nullptr;
};

// The dispatch overview "기사배차현황" (`TfrmRiderOperateState`): a panel per
// rider, four to a row; not refreshed while open.
class TfrmRiderOperateState : public QDialog {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 1182;

    TfrmRiderOperateState(RiderOverview &overview, const QDate &start, const QDate &end, QWidget *parent = nullptr);

    int riderCount() const { return RiderCount; }

private:
    int RiderCount = 0;
    // Holds the rider panels, named "fmRiderState0".. in panel order.
    QWidget *m_panels = nullptr;
};

} // namespace qx::agency
