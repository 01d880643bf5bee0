#pragma once
#include "core/session.h"
#include "core/startup_load.h"

#include <QString>

namespace qx::store {

// Fee of a delivery with no band of the store's table or a band priced 0.
inline constexpr qint64 DefaultDeliveryFee = 3000;

// Price of the first band (in load order) with start <= distance < end;
// the default fee when none matches or its price is 0. Surcharges not included.
qint64 bandFee(const QList<ChargeBand> &bands, double distance);

// The agency's surcharges in force: the fixed-time price while
// ExtrChargeFixed is "1", plus the urgency price while ExtrChargeUrgency is "1".
qint64 surchargesInForce(const TUSER_INFO &user);

// What the store is charged for a distance: band fee plus surcharges.
qint64 deliveryFeeFor(double distance, const QList<ChargeBand> &bands, const TUSER_INFO &user);

// Distance to the destination as the fee table measures it: straight-line
// kilometres from the store times the session's DisRate, to two decimals.
double storeDistanceTo(const QString &latitude, const QString &longitude, const TUSER_INFO &user);

// A distance as plain decimal text ("2.5", "3", "0.75").
QString distanceText(double distance);

} // namespace qx::store
