#pragma once
#include "core/settings.h"

#include <QString>

namespace qx::updater {

// The web server port of this build's variant: 9090 or the default HTTP
// port, chosen with the CMake option QX_UPDATER_WEB_PORT.
quint16 variantWebPort();

// "http://" + server + UpdatePath, the server being "Web"/"Host" of the
// settings file and "Web"/"Port" when that key holds a port, else the variant's
// port; the default port of the scheme is left out of the address.
// "Web"/"Https"=1 asks for "https://" (the web server started with a
// certificate); the certificate is then checked as any HTTPS client does.
QString updateBaseUrl(const IniFile &settings);

// The certificates of "Web"/"CaCertificate" (a PEM file), trusted besides
// the system's: an agency's own server certificate or its private CA. False
// with `error` set when the setting names a file without certificates.
bool trustConfiguredCertificates(const IniFile &settings, QString *error);

} // namespace qx::updater
