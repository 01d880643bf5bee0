/*
 * Defines the statements of the riders' service: its login, forced assignments, order moves from
 * accepted through delivered, positions and clockings, and four composed reads that carry a
 * conditions slot. Each composed read comes from one macro expanded three times: with
 * "{conditions}" for the text the service fills, and with an empty filter and an agency filter for
 * its complete forms. The order updates each guard on the state before them, so they must run in
 * the order 4, 5, 6, 7, 8; a move sent out of turn updates no row.
 */
#include "riders_service_statements.h"

namespace qx::statements {

namespace {

// Each composed statement once, with its conditions: the slot, or a
// complete form without and with the agency filter.
#define QX_UNASSIGNED_ACCEPTED(conditions)                                                                        \
    "SELECT UID, AGENCY_ID, CONVERT(VARCHAR(19), WDATE, 120) FROM ORDERS WHERE ORDER_STATE = 4 AND ISNULL(RIDER_ID, " \
    "'') = ''" conditions
// Both complete forms, without the filter and with it; they become the statement's variants.
constexpr std::string_view kUnassignedAcceptedForms[] = {
    QX_UNASSIGNED_ACCEPTED(""),
    QX_UNASSIGNED_ACCEPTED(" AND AGENCY_ID = 'x'"),
};

#define QX_UNDERWAY(conditions)                                                                                   \
    "SELECT UID, ORDER_STATE, CONVERT(VARCHAR(19), ISNULL(PICKUP_TIME, ISNULL(WORKING_TIME, OPERATE_TIME)), 120), " \
    "ORDER_BUY_TYPE FROM ORDERS WHERE ORDER_STATE IN (5, 6, 7) AND ISNULL(RIDER_ID, '') != ''" conditions
constexpr std::string_view kUnderwayForms[] = {
    QX_UNDERWAY(""),
    QX_UNDERWAY(" AND AGENCY_ID = 'x'"),
};

// The conditions sit before ORDER BY, so a filter lands inside the WHERE clause.
#define QX_TRIPS_OF(conditions)                                                                                   \
    "SELECT A.RIDER_ID, A.ORDER_STATE, A.START_CUSTOM_POSITION, A.ARRIVE_CUSTOM_POSITION, A.START_CUSTOM, "        \
    "A.ARRIVE_CUSTOM_ADDR, C.GPS_X, C.GPS_Y FROM ORDERS A INNER JOIN C_DRIVER C ON A.RIDER_ID = C.D_ID "           \
    "WHERE A.ORDER_STATE IN (5, 6, 7)" conditions " ORDER BY A.UID"
constexpr std::string_view kTripForms[] = {
    QX_TRIPS_OF(""),
    QX_TRIPS_OF(" AND A.AGENCY_ID = 'x'"),
};

// A rider's shift is the WTYPE of their newest GOTOWORK row by UID, or empty when there is none,
// beside a count of their orders in states 5 to 7.
#define QX_SHIFTS(conditions)                                                                                     \
    "SELECT A.D_ID, A.D_CATE, ISNULL((SELECT WTYPE FROM GOTOWORK WHERE UID = (SELECT MAX(UID) FROM GOTOWORK "     \
    "WHERE D_ID = A.D_ID AND D_CATE = A.D_CATE)), ''), (SELECT COUNT(UID) FROM ORDERS WHERE RIDER_ID = A.D_ID "    \
    "AND ORDER_STATE IN (5, 6, 7)) FROM C_DRIVER A WHERE A.UID > 0" conditions
constexpr std::string_view kShiftForms[] = {
    QX_SHIFTS(""),
    QX_SHIFTS(" AND A.D_CATE = 'x'"),
};

} // namespace

constexpr NamedStatement RidersServiceLogin{
    "riders' service login",
    "SELECT UID, COMID, COMNAME FROM C_ENTERPRISE WHERE UID > 0 AND COMID='%s' AND PASSWD='%s' AND CTYPE='9' "
    "AND CSTATE='0403'",
    RidersService, Access::ServiceLogin};

// An assignment stays listed while COMPULSION_RETURN is NULL or empty; CompulsionAccepted writes
// '1', which drops it.
constexpr NamedStatement PendingCompulsions{
    "forced assignments not answered yet",
    "SELECT UID, ORDERS_UID, RIDER_ID FROM ORDERS_COMPULSION WHERE ISNULL(COMPULSION_RETURN, '') = '' ORDER BY UID",
    RidersService};

// Matches only while the order is still in state 5 and leaves the state as it is; it sets only the
// rider and the operate time.
constexpr NamedStatement CompulsionOrderTaken{
    "rider takes a forced assignment's order",
    "UPDATE ORDERS SET RIDER_ID = '%s', OPERATE_TIME = GETDATE() WHERE UID = %s AND ORDER_STATE = 5", RidersService};

constexpr NamedStatement CompulsionAccepted{
    "forced assignment answered",
    "UPDATE ORDERS_COMPULSION SET COMPULSION_RETURN = '1', COMPULSION_MEMO = N'%s' WHERE UID = %s", RidersService};

constexpr NamedStatement UnassignedAcceptedOrders{
    "accepted orders nobody assigned",
    QX_UNASSIGNED_ACCEPTED("{conditions}"),
    RidersService, Access::Session, RowOwner::None, kUnassignedAcceptedForms, Weight::Heavy};

// On duty means the newest GOTOWORK row of the rider for that D_CATE has WTYPE '1';
// RiderClocking's inserts decide it.
constexpr NamedStatement OnDutyRidersOfAgency{
    "on-duty riders of an agency",
    "SELECT D_ID FROM C_DRIVER A WHERE D_CATE = '%s' AND (SELECT WTYPE FROM GOTOWORK WHERE UID = "
    "(SELECT MAX(UID) FROM GOTOWORK WHERE D_ID = A.D_ID AND D_CATE = A.D_CATE)) = '1'",
    RidersService};

// The ORDER_STATE = 4 guard lets only one rider take the order: once it is 5, a second rider's
// update matches no row.
constexpr NamedStatement AcceptedOrderTaken{
    "rider takes an accepted order",
    "UPDATE ORDERS SET ORDER_STATE = '5', RIDER_ID = '%s', OPERATE_TIME = GETDATE() WHERE UID = %s AND ORDER_STATE = 4",
    RidersService};

constexpr NamedStatement OrdersUnderway{
    "orders underway",
    QX_UNDERWAY("{conditions}"),
    RidersService, Access::Session, RowOwner::None, kUnderwayForms, Weight::Heavy};

// Stores the speed and wait time the service passes, and moves only an order still in state 5.
constexpr NamedStatement OrderOnItsWay{
    "rider on the way to the store",
    "UPDATE ORDERS SET ORDER_STATE = '6', WORKING_TIME = GETDATE(), ORDER_SPEED = %s, "
    "ORDER_WAIT_TIME = '%s' WHERE UID = %s AND ORDER_STATE = 5",
    RidersService};

constexpr NamedStatement OrderPickedUp{
    "order picked up",
    "UPDATE ORDERS SET ORDER_STATE = '7', PICKUP_TIME = GETDATE(), ORDER_SPEED = 0 WHERE UID = %s AND ORDER_STATE = 6",
    RidersService};

constexpr NamedStatement OrderDelivered{
    "order delivered",
    "UPDATE ORDERS SET ORDER_STATE = '8', FINISH_TIME = GETDATE(), ORDER_BUY_TYPE_REAL = %s WHERE UID = %s AND "
    "ORDER_STATE = 7",
    RidersService};

constexpr NamedStatement RiderTrips{
    "riders' trips",
    QX_TRIPS_OF("{conditions}"),
    RidersService, Access::Session, RowOwner::None, kTripForms, Weight::Heavy};

constexpr NamedStatement RiderPositionUpdate{
    "rider position",
    "UPDATE C_DRIVER SET GPS_X = '%s', GPS_Y = '%s', GPS_APPR = N'%s' WHERE D_ID = '%s'", RidersService};

// Left at the default Light weight, unlike the other three composed reads.
constexpr NamedStatement RiderShifts{
    "riders' shifts",
    QX_SHIFTS("{conditions}"),
    RidersService, Access::Session, RowOwner::None, kShiftForms};

constexpr NamedStatement RiderClocking{
    "rider clocks in or out",
    "INSERT INTO GOTOWORK (D_ID, D_CATE, WTYPE, WDATE) VALUES ('%s', '%s', '%s', GETDATE())", RidersService};

#undef QX_SHIFTS
#undef QX_TRIPS_OF
#undef QX_UNDERWAY
#undef QX_UNASSIGNED_ACCEPTED

namespace {
// The service's part of all(); ServerTime comes from the desk list.
constexpr const NamedStatement *kRidersServiceStatements[] = {
    &RidersServiceLogin, &PendingCompulsions, &CompulsionOrderTaken, &CompulsionAccepted,
    &UnassignedAcceptedOrders, &OnDutyRidersOfAgency, &AcceptedOrderTaken, &OrdersUnderway, &OrderOnItsWay,
    &OrderPickedUp, &OrderDelivered, &RiderTrips, &RiderPositionUpdate, &RiderShifts, &RiderClocking,
};
} // namespace

std::span<const NamedStatement *const> ridersServiceStatements()
{
    return kRidersServiceStatements;
}

} // namespace qx::statements
