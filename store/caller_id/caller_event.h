#pragma once
#include <QString>

namespace qx::store {

// One call as the relay or the serial unit reports it: "called-caller", or
// only the caller number when the text has no "-" (only the first two parts
// of the split count).
struct CallerEvent {
    QString calledLine;
    QString callerNumber;
    bool operator==(const CallerEvent &) const = default;
};

CallerEvent readCallerEvent(const QString &text);

// An event is this store's when its called line is empty or contains the
// store's own number (COMTEL). A store without COMTEL takes only events
// without a called line.
bool isForStore(const CallerEvent &event, const QString &COMTEL);

} // namespace qx::store
