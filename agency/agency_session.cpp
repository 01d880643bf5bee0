/*
 * Copies the login record's fields into an agency session, in the struct's declaration order.
 */
#include "agency_session.h"
#include "core/session.h"

namespace qx::agency {

AgencySession AgencySession::fromUser(const TUSER_INFO &user)
{
    return {user.ID, user.PW, user.AgencyID, user.AgencyName, user.CType, user.Online_Acc, user.AgencyGPS};
}

} // namespace qx::agency
