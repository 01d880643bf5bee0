#pragma once
#include "core/statements/named_statements.h"

#include <QString>
#include <QStringList>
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

// Fills a statement written with "%s" (or "%S") markers, in order:
// N'%s' takes a Unicode literal, '%s' a quoted literal, a bare %s a checked
// number. Nothing when a bare value is not a number or the counts differ.
[[nodiscard]] std::optional<QString> fillSql(const QString &statement, const QStringList &values);
// The same for statements that take texts only: every marker, bare ones
// too, becomes a quoted literal, a missing value an empty one, so the fill
// cannot fail.
[[nodiscard]] QString fillSqlTexts(const QString &statement, const QStringList &values);
// fillSqlTexts for a statement with optional conditions: the values fill its
// text around the condition slot, in order, and `conditions` (their values
// already quoted) take the slot's place. Filled apart, so a "%s" typed into a
// condition stays text.
[[nodiscard]] QString fillSqlTexts(const statements::NamedStatement &statement, const QStringList &values,
                                   const QString &conditions);

} // namespace qx
