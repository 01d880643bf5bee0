/*
 * Produces the current Korean wall-clock time cut to whole seconds and tagged UTC, and formats
 * dates and date-times in their storage form.
 */
#include "servers/db/korean_time.h"

namespace qx::db {

QDateTime koreanNow()
{
    constexpr int kKoreaUtcOffsetSeconds = 9 * 3600;
    // Adding nine hours to UTC gives Korean time; the UTC tag keeps host zone rules from shifting
    // it.
    const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(kKoreaUtcOffsetSeconds);
    // Second precision, as stored.
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()), Qt::UTC);
}

QString sqlDateTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString sqlDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace qx::db
