#pragma once
// What the riders' application service sends (qx_rider_sim stands in for it),
// besides the server time of desk_statements.h. It sees every agency; the
// conditions of the composed ones are its optional agency filter.
#include "named_statements.h"

namespace qx::statements {

extern const NamedStatement RidersServiceLogin;
extern const NamedStatement PendingCompulsions;
extern const NamedStatement CompulsionOrderTaken;
extern const NamedStatement CompulsionAccepted;
extern const NamedStatement UnassignedAcceptedOrders; // conditions: its agency filter
extern const NamedStatement OnDutyRidersOfAgency;
extern const NamedStatement AcceptedOrderTaken;
extern const NamedStatement OrdersUnderway;           // conditions: its agency filter
extern const NamedStatement OrderOnItsWay;
extern const NamedStatement OrderPickedUp;
extern const NamedStatement OrderDelivered;
extern const NamedStatement RiderTrips;               // conditions: its agency filter
extern const NamedStatement RiderPositionUpdate;
extern const NamedStatement RiderShifts;              // conditions: its agency filter
extern const NamedStatement RiderClocking;

std::span<const NamedStatement *const> ridersServiceStatements();

} // namespace qx::statements
