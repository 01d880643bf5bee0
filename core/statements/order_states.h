#pragma once
// ORDERS.ORDER_STATE: the codes every program and the web server write and
// compare; part of the database contract like the statements.
namespace qx::statements {

enum OrderStateCode {
    StateWaiting = 1,
    StateOnHold = 2,
    StateReserved = 3,
    StateAccepted = 4,
    StateAssigned = 5,
    StateDispatched = 6,
    StatePickedUp = 7,
    StateFinished = 8,
    StateCancelled = 9,
    StateInquiry = 10,
};
inline constexpr int StateCount = 10;

} // namespace qx::statements
