#pragma once
// How a real number is written into an answer record: the text the clients
// parse, identical for both backends.
#include <QByteArray>

namespace qx::db {

// Plain decimals without exponent or trailing zeros ("3", "2.35",
// "0.000001", "10000000000000000").
QByteArray realText(double value);

} // namespace qx::db
