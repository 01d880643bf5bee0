#pragma once
#include "core/settings.h"

#include <QString>

namespace qx::updater {

// The web server port of this build's variant: 9090 or the default HTTP
// port, chosen with the CMake option QX_UPDATER_WEB_PORT.
quint16 variantWebPort();

// "http://" + server + UpdatePath, the server being "Web"/"Host" of the
// settings file and "Web"/"Port" when that key holds a port, else the variant's
// port; the default HTTP port is left out of the address.
QString updateBaseUrl(const IniFile &settings = GS_EnvFile);

} // namespace qx::updater
