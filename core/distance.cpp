/*
 * Turns four degree texts into radians and applies the haversine formula, scaled by 2 × 6367 ×
 * 1000, then rounds the result to two decimals.
 */
#include "core/distance.h"

#include <cmath>

namespace qx {

namespace {
double degreesTextToRadians(const QString &text)
{
    bool ok = false;
    const double degrees = text.toDouble(&ok);
    return (ok ? degrees : 0.0) * 0.017453293;
}

double squaredSinOfHalf(double angle)
{
    const double s = std::sin(std::fabs(angle) / 2);
    return s * s;
}
} // namespace

double func_Calc_Distance_new(const QString &sStX, const QString &sStY, const QString &sEdx, const QString &sEdy)
{
    const double x1 = degreesTextToRadians(sStX);
    const double y1 = degreesTextToRadians(sStY);
    const double x2 = degreesTextToRadians(sEdx);
    const double y2 = degreesTextToRadians(sEdy);
    const double a = squaredSinOfHalf(x1 - x2);
    const double b = std::cos(x1) * std::cos(x2) * squaredSinOfHalf(y1 - y2);
    // The product is truncated to a whole number first; 12345 becomes 1234.5 after the division by
    // 10, rounds to the even 1234, and gives 12.34.
    const double metres = std::trunc(2 * 6367 * 1000 * std::asin(std::sqrt(a + b)));
    // nearbyint under the default rounding mode sends halves to the even one.
    return std::nearbyint(metres / 10) / 100;
}

} // namespace qx
