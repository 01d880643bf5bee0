#pragma once
// Amounts as the desks show them and as clerks type them.
#include <QString>

#include <optional>

namespace qx {

// Whole won as "#,##0" ("1,234,500").
QString formatMoney(qint64 amount);
// Whole won as a clerk types it: digits, optionally grouped by commas in
// threes ("15,000"), optionally followed by "원"; blank is 0. Nothing for
// anything else ("15.000", "1,50", "만원"), so a typo never becomes 0.
std::optional<qint64> parseMoney(const QString &text);
// A plain non-negative decimal ("1.5", "12"); blank is 0. Nothing otherwise.
std::optional<double> parseDecimal(const QString &text);

} // namespace qx
