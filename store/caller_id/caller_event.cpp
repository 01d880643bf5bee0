/*
 * Parses the text of one call event into called line and caller number, and decides whether an
 * event belongs to this store.
 */
#include "caller_event.h"

#include <QStringList>

namespace qx::store {

CallerEvent readCallerEvent(const QString &text)
{
    if (!text.contains(QLatin1Char('-')))
        return {{}, text};
    const QStringList parts = text.split(QLatin1Char('-'));
    // For "A-B-C" the called line is "A", the caller number is "B", and "C" is dropped.
    return {parts.at(0), parts.at(1)};
}

bool isForStore(const CallerEvent &event, const QString &COMTEL)
{
    return event.calledLine.isEmpty() || (!COMTEL.isEmpty() && event.calledLine.contains(COMTEL));
}

} // namespace qx::store
