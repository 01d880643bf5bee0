#pragma once
#include <QDateTime>
#include <QString>

#include <optional>

namespace qx {

// A daily time window (opening hours, a fixed-time surcharge) placed around
// "now": start and end today, end moved to tomorrow when the window runs past
// midnight, and both moved back a day when now is still before the start.
struct TimeWindow {
    QDateTime start;
    QDateTime end;
};

// Hours and minutes are the two-digit texts kept in the session; an empty
// text counts as "00". Nothing when a value is not a time of day.
std::optional<TimeWindow> placeWindow(const QDateTime &now, const QString &startHour, const QString &startMinute,
                                      const QString &endHour, const QString &endMinute, bool pastMidnight);

// The agency is open only strictly inside its window. The window runs past
// midnight when the opening hour is greater than the closing hour as text.
// Nothing when a value is not a time of day.
std::optional<bool> isOpenAt(const QDateTime &now, const QString &startHour, const QString &startMinute, const QString &endHour,
              const QString &endMinute);

// The fixed-time surcharge is off only once now is past both ends of its
// window, which runs past midnight when "hh:mm" of the start is greater than
// that of the end as text. Nothing when a value is not a time of day.
std::optional<bool> fixedSurchargeOn(const QDateTime &now, const QString &startHour, const QString &startMinute,
                      const QString &endHour, const QString &endMinute);

} // namespace qx
