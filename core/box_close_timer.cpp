/*
 * Arms the box-close timer when a message box opens. The store variant sets a fixed interval and
 * retries closing its titled window at every tick until one closes. The agency variant reads its
 * interval from the settings at each arm and closes the captioned box once.
 */
#include "box_close_timer.h"

#include <climits>
#include <cmath>

namespace qx {

BoxCloseTimerBase::BoxCloseTimerBase(WindowCloser &closer)
    : m_closer(closer)
{
    // The timeout reaches the subclass's tick through the virtual call; the lambda captures this,
    // and the timer is a member, so it ends with the object.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

void StoreBoxCloseTimer::arm(MessageKind kind)
{
    m_timer.setInterval(IntervalMs);
    if (kind == MessageKind::Information)
        m_timer.start();
}

void StoreBoxCloseTimer::tick()
{
    if (m_closer.closeTopLevelWindow(WindowTitle))
        m_timer.stop();
}

AgencyBoxCloseTimer::AgencyBoxCloseTimer(WindowCloser &closer, const IniFile &settings)
    : BoxCloseTimerBase(closer)
    , m_settings(settings)
{
}

int AgencyBoxCloseTimer::closeIntervalMs(const IniFile &settings)
{
    const QString section = QStringLiteral("GER");
    if (settings.readString(section, QStringLiteral("Message_Close"), QStringLiteral("0")) != QLatin1String("1"))
        return 0;
    bool ok = false;
    const double seconds = settings.readString(section, QStringLiteral("Time_Close")).toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return 0;
    // Halves go to the even millisecond, as the classic Round does.
    return int(std::nearbyint(qBound(0.0, seconds * 1000, double(INT_MAX))));
}

void AgencyBoxCloseTimer::arm(MessageKind kind)
{
    const int interval = closeIntervalMs(m_settings);
    m_timer.setInterval(interval);
    if (kind == MessageKind::Information && interval != 0)
        m_timer.start();
}

void AgencyBoxCloseTimer::tick()
{
    m_closer.closeMessageBox(MessageCaption);
    m_timer.stop();
}

} // namespace qx
