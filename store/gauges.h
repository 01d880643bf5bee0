#pragma once
#include <QColor>
#include <QString>

namespace qx::store {

// What one label of the main window shows.
struct GaugeLabel {
    QString text;
    QColor color;
    bool visible = true;
    bool operator==(const GaugeLabel &) const = default;
};

// The business gauges in the main window's header.
struct StoreGauges {
    GaugeLabel lb_CompanyCash; // remaining charge, "#,##0"; amber while running low
    GaugeLabel lb_CallsLeft;   // "N콜 남음" while the charge covers fewer than ten calls
    GaugeLabel lb_CallCount;   // used " / " quota
    GaugeLabel lb_DelayCall;   // waiting calls
    GaugeLabel lbDelayStatus;  // agency load state
    GaugeLabel lbOverTime;     // urgency surcharge
    GaugeLabel lbOverTime2;    // fixed surcharge
};

// The surcharge labels of the order board's quick entry, which shows them
// the other way round: fixed in lbOverTime, urgency in lbOverTime2.
struct QuickEntrySurcharges {
    GaugeLabel lbOverTime;
    GaugeLabel lbOverTime2;
};

} // namespace qx::store
