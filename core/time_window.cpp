/*
 * Decides from hour and minute texts whether a moment falls inside a daily window. timeOfDay turns
 * the texts into a QTime, and placeWindow anchors start and end on now's date in now's time spec
 * and then shifts them. isOpenAt and fixedSurchargeOn each decide the past-midnight flag their own
 * way, then test now against the placed window.
 */
#include "time_window.h"

namespace qx {

namespace {

QString orZero(const QString &text)
{
    // A blank hour or minute is read as zero instead of failing toInt.
    return text.isEmpty() ? QStringLiteral("00") : text;
}

std::optional<QTime> timeOfDay(const QString &hour, const QString &minute)
{
    bool hourOk = false;
    bool minuteOk = false;
    // QTime rejects hours above 23 and minutes above 59, so "24" fails here just like the
    // unreadable "7x".
    const QTime time(orZero(hour).toInt(&hourOk), orZero(minute).toInt(&minuteOk));
    if (!hourOk || !minuteOk || !time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<TimeWindow> placeWindow(const QDateTime &now, const QString &startHour, const QString &startMinute,
                                      const QString &endHour, const QString &endMinute, bool pastMidnight)
{
    const auto startTime = timeOfDay(startHour, startMinute);
    const auto endTime = timeOfDay(endHour, endMinute);
    if (!startTime || !endTime)
        return std::nullopt;
    TimeWindow window{QDateTime(now.date(), *startTime, now.timeSpec()),
                      QDateTime(now.date(), *endTime, now.timeSpec())};
    if (pastMidnight)
        window.end = window.end.addDays(1);
    // Example: a past-midnight window 22:00–06:00 at 03:00 is first placed 22:00 today to 06:00
    // tomorrow; because now is before the start, both ends move back to 22:00 yesterday and 06:00
    // today.
    if (now < window.start) {
        window.start = window.start.addDays(-1);
        window.end = window.end.addDays(-1);
    }
    return window;
}

std::optional<bool> isOpenAt(const QDateTime &now, const QString &startHour, const QString &startMinute, const QString &endHour,
              const QString &endMinute)
{
    // Only the hour texts are compared, as strings: "22" > "06" makes a past-midnight window, but
    // equal hours never do, whatever the minutes.
    const bool pastMidnight = orZero(startHour) > orZero(endHour);
    const auto window = placeWindow(now, startHour, startMinute, endHour, endMinute, pastMidnight);
    if (!window)
        return std::nullopt;
    // Both comparisons are strict, so now exactly at the start or the end counts as closed.
    return now > window->start && now < window->end;
}

std::optional<bool> fixedSurchargeOn(const QDateTime &now, const QString &startHour, const QString &startMinute,
                      const QString &endHour, const QString &endMinute)
{
    const bool pastMidnight = startHour + QLatin1Char(':') + startMinute > endHour + QLatin1Char(':') + endMinute;
    const auto window = placeWindow(now, startHour, startMinute, endHour, endMinute, pastMidnight);
    if (!window)
        return std::nullopt;
    // Window 09:00–18:00: at 12:00 the result is true; at 20:00 it is false; at 08:00 the window
    // moves to yesterday, now is past both ends, and the result is false.
    return !(now > window->start && now > window->end);
}

} // namespace qx
