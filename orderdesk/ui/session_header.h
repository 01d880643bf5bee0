#pragma once
// The management web server serves a desk's pages only to its logged-in
// session: every request the program's browser windows send to that server
// carries the session token as the header the web server checks.
#include <QString>

namespace qx::orderdesk {

// Installs the header on the default browser profile for requests to
// `webHost`:`webPort`; other sites never see the token. The token is read at
// each request (a renewal replaces it) and must outlive the profile's use.
void sendSessionTokenTo(const QString &webHost, quint16 webPort, const QString &sessionToken);

} // namespace qx::orderdesk
