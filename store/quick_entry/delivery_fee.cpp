/*
 * Works out what a delivery costs the store. storeDistanceTo turns the destination coordinates
 * into the fee table's distance, bandFee looks that distance up in the store's bands, and
 * deliveryFeeFor adds the surcharges in force.
 */
#include "delivery_fee.h"

#include "core/distance.h"

#include <cmath>

namespace qx::store {

namespace {
// Rounds at the second decimal, e.g. 2.456 → 245.6 → 246 → 2.46.
double roundedToCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}
} // namespace

qint64 bandFee(const QList<ChargeBand> &bands, double distance)
{
    for (const ChargeBand &band : bands) {
        if (band.dis_s.toDouble() <= distance && distance < band.dis_e.toDouble()) {
            const qint64 price = std::llround(band.price.toDouble());
            return price != 0 ? price : DefaultDeliveryFee;
        }
    }
    return DefaultDeliveryFee;
}

qint64 surchargesInForce(const TUSER_INFO &user)
{
    double total = 0;
    if (user.ExtrChargeFixed == QLatin1String("1"))
        total += user.ExtrChargeFixedPrice;
    if (user.ExtrChargeUrgency == QLatin1String("1"))
        total += user.ExtrChargeUrgencyPrice;
    // The two prices are summed as doubles and rounded once, e.g. 500.4 + 300.4 = 800.8 gives 801.
    return std::llround(total);
}

qint64 deliveryFeeFor(double distance, const QList<ChargeBand> &bands, const TUSER_INFO &user)
{
    return bandFee(bands, distance) + surchargesInForce(user);
}

double storeDistanceTo(const QString &latitude, const QString &longitude, const TUSER_INFO &user)
{
    return roundedToCents(func_Calc_Distance_new(user.MapX, user.MapY, latitude, longitude) * user.DisRate);
}

QString distanceText(double distance)
{
    return QString::number(roundedToCents(distance), 'g', 15);
}

} // namespace qx::store
