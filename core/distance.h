#pragma once
// Distances between two places on the map.
#include <QString>

namespace qx {

// Straight-line distance in kilometres with two decimals between two points
// given as latitude/longitude texts (a text that is not a number counts 0).
double func_Calc_Distance_new(const QString &sStX, const QString &sStY, const QString &sEdx, const QString &sEdy);

} // namespace qx
