#pragma once
// How a database value is written into an answer record: the text the
// clients parse, identical for both backends.
#include <QString>
#include <QVariant>

namespace qx::db {

// NULL -> "", date-times "yyyy-mm-dd hh:nn:ss", integers and whole money
// as digits, reals as plain decimals without exponent or trailing zeros.
QString valueText(const QVariant &value);

} // namespace qx::db
