#pragma once
#include <QString>

namespace qx {

// The logged-in store's or agency's session record, filled at login.
struct TUSER_INFO {
    QString ID;
};
extern TUSER_INFO GT_USERIF;

} // namespace qx
