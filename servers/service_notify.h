#pragma once
// Tells systemd (Type=notify units) when a server is ready and when it is
// stopping. Does nothing when built without libsystemd or run outside systemd.

namespace qx::servers {

void notifyReady();
void notifyStopping();

} // namespace qx::servers
