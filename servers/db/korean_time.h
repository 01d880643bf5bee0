#pragma once
// The central database keeps Korean wall-clock time whatever the host's
// zone. Korea has no daylight saving time, so it is UTC+9 all year; the
// values are carried with the UTC spec so no host zone rule touches them.
#include <QDateTime>
#include <QString>

namespace qx::db {

QDateTime koreanNow();

// "yyyy-mm-dd hh:nn:ss", the storage and answer form of a date-time.
QString sqlDateTime(const QDateTime &t);
QString sqlDate(const QDate &d);

} // namespace qx::db
