#pragma once
#include <QString>

namespace qx {
struct TUSER_INFO;
}

namespace qx::agency {

// The agency login's values the desk reads.
struct AgencySession {
    QString loginId;     // the ID typed at login (the agency's COMID for agency accounts)
    QString password;    // typed at login; checked locally by the password panel
    QString agencyId;    // COMID of the login record
    QString agencyName;
    QString agencyType;  // CTYPE
    QString onlineAccept; // ONLINE_ACCEPT
    QString gps;          // the agency's "latitude,longitude"; empty when unknown

    static AgencySession fromUser(const TUSER_INFO &user);
};

} // namespace qx::agency
