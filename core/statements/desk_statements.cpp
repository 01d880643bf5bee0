/*
 * Defines the statements both desks send, each with its text, roles, access and row owner, and
 * gathers their addresses into one fixed array that deskStatements returns as a span; all() joins
 * that span with the other programs' lists.
 */
#include "desk_statements.h"

namespace qx::statements {

// The store program plus both QX_ADM roles, agency and head office.
constexpr unsigned kBothDesks = Store | AgencyDesk;

constexpr NamedStatement ServerTime{
    "server time", "SELECT CONVERT(VARCHAR(19), GETDATE(),120)", kBothDesks | RidersService};

constexpr NamedStatement OrderStateCheck{"order state check", "SELECT ORDER_STATE FROM ORDERS WHERE UID = %s",
                                         kBothDesks, Access::Session, RowOwner::Order};

constexpr NamedStatement OrderStateChange{
    "order state change",
    "UPDATE ORDERS SET ORDER_STATE='%s',rider_id=''  ,operate_time=NULL ,working_time=NULL ,pickup_time=NULL    "
    "WHERE UID = %s ",
    kBothDesks, Access::Session, RowOwner::Order};

constexpr NamedStatement OrderStateCancel{
    "order cancelled at a desk",
    "UPDATE ORDERS SET ORDER_STATE='%s',rider_id=''  ,operate_time=NULL ,working_time=NULL ,pickup_time=NULL  , "
    "CANCEL_TIME='%s'  ,FINISH_TIME='%s'   WHERE UID = %s ",
    kBothDesks, Access::Session, RowOwner::Order};

namespace {
// Listing a statement here is what puts it in all(); one defined but not listed is absent from it.
constexpr const NamedStatement *kDeskStatements[] = {&ServerTime, &OrderStateCheck, &OrderStateChange,
                                                     &OrderStateCancel};
} // namespace

std::span<const NamedStatement *const> deskStatements()
{
    return kDeskStatements;
}

} // namespace qx::statements
