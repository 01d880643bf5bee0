/*
 * Sets the host clock through clock_settime, aligns it to the server's minute and picks the setter
 * from the settings.
 */
#include "system_clock_setter.h"
#include "settings.h"

#include <ctime>

namespace qx {

bool PosixClockSetter::setUtc(const QDateTime &utc)
{
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec target{};
    // Splits milliseconds into seconds and nanoseconds: 1500 ms gives 1 s and 500000000 ns.
    target.tv_sec = time_t(ms / 1000);
    target.tv_nsec = long(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &target) == 0;
}

std::optional<QDateTime> serverAlignedUtc(const QString &serverTime14, const QDateTime &nowUtc)
{
    if (serverTime14.size() != 14)
        return std::nullopt;
    // Read as a plain wall-clock time, untouched by the host's zone.
    const QDateTime server(QDate::fromString(serverTime14.left(8), QStringLiteral("yyyyMMdd")),
                           QTime::fromString(serverTime14.mid(8), QStringLiteral("HHmmss")), Qt::UTC);
    if (!server.isValid())
        return std::nullopt;
    // Nine hours back may roll over to the previous day, which addSecs handles: server 03:10
    // becomes 18:10 UTC the day before.
    const QDateTime utc = server.addSecs(-9 * 3600);
    const QTime now = nowUtc.toUTC().time();
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), now.second(), now.msec()), Qt::UTC);
}

std::unique_ptr<SystemClockSetter> configuredClockSetter(const IniFile &settings)
{
    // Only the exact text "0" chooses NoClockSetter; a missing key reads as "1".
    if (settings.readString(QStringLiteral("Clock"), QStringLiteral("SetFromServer"), QStringLiteral("1"))
        == QLatin1String("0"))
        return std::make_unique<NoClockSetter>();
    return std::make_unique<PosixClockSetter>();
}

} // namespace qx
