/*
 * Sends READY=1 or STOPPING=1 through sd_notify when built with QX_HAVE_SYSTEMD; otherwise does
 * nothing.
 */
#include "servers/service_notify.h"

#ifdef QX_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace qx::servers {

void notifyReady()
{
#ifdef QX_HAVE_SYSTEMD
    sd_notify(0, "READY=1");
#endif
}

void notifyStopping()
{
#ifdef QX_HAVE_SYSTEMD
    sd_notify(0, "STOPPING=1");
#endif
}

} // namespace qx::servers
