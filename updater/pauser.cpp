/*
 * Waits by running a local event loop that a one-shot timer ends.
 */
#include "pauser.h"

#include <QEventLoop>
#include <QTimer>

namespace qx::updater {

void EventLoopPauser::pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace qx::updater
