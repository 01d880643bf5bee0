#pragma once
#include <QString>
#include <optional>

namespace qx {

// Every value a screen puts into SQL text goes through these helpers, so no
// typed value can change the shape of a statement.

// 'text' with single quotes doubled.
QString sqlQuote(const QString &value);
// N'text' for columns that hold Unicode text.
QString sqlQuoteN(const QString &value);
// A value placed unquoted (a UID, a count): only an optionally signed run of
// decimal digits passes; anything else yields nothing.
std::optional<QString> sqlNumber(const QString &value);

} // namespace qx
