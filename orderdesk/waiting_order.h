#pragma once
#include <QString>

namespace qx::orderdesk {

// One order in state 1 as the boards hand it to the waiting-order popup.
// The store fills the first ten fields; the agency's orders also carry a
// destination (its addr1/addr2 are then the start address).
struct WaitingOrder {
    QString uid, tel, customer, addr1, addr2, distance, deliveryFee, product, charge, memo;
    QString arriveAddr1, arriveAddr2;
};

} // namespace qx::orderdesk
