/*
 * Turns values into SQL literals and fills statements written with %s markers, each marker taking
 * the next value in order. One scan, fill, serves both fillers: fillSql checks bare markers as
 * numbers and yields nothing on any mismatch, while fillSqlTexts quotes every marker and cannot
 * fail.
 */
#include "sql_text.h"

#include <QRegularExpression>

namespace qx {

QString sqlQuote(const QString &value)
{
    QString quoted = value;
    // Doubling each quote keeps the value inside one literal: it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString sqlQuoteN(const QString &value)
{
    return QLatin1Char('N') + sqlQuote(value);
}

std::optional<QString> sqlNumber(const QString &value)
{
    // At most 18 digits, so any value that passes fits a signed 64-bit column. The value is
    // trimmed first, so " 42 " yields 42, while +5 or 1e3 yields nothing.
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString trimmed = value.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

} // namespace qx

namespace qx {

namespace {

// How a bare %s is filled: as a checked number, or quoted like a text.
enum class BareMarker { Number, Text };

std::optional<QString> fill(const QString &statement, const QStringList &values, BareMarker bare)
{
    QString filled;
    qsizetype next = 0;
    qsizetype from = 0;
    for (;;) {
        qsizetype at = statement.indexOf(QLatin1String("%s"), from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        if (next >= values.size() && bare == BareMarker::Number)
            return std::nullopt;
        const QString value = values.value(next++);
        // A marker counts as quoted only with a quote right before and right after it. The
        // statement's own quotes are then dropped and sqlQuote writes its own, so from jumps past
        // the closing one.
        const bool quoted = at > 0 && statement[at - 1] == QLatin1Char('\'')
            && at + 2 < statement.size() && statement[at + 2] == QLatin1Char('\'');
        if (quoted) {
            // For N'%s' the N is dropped as well, and sqlQuoteN puts it back.
            const bool unicode = at > 1 && statement[at - 2].toUpper() == QLatin1Char('N');
            filled += statement.mid(from, at - 1 - from - (unicode ? 1 : 0));
            filled += unicode ? sqlQuoteN(value) : sqlQuote(value);
            from = at + 3;
        } else if (bare == BareMarker::Text) {
            filled += statement.mid(from, at - from) + sqlQuote(value);
            from = at + 2;
        } else {
            const std::optional<QString> number = sqlNumber(value);
            if (!number)
                return std::nullopt;
            filled += statement.mid(from, at - from) + *number;
            from = at + 2;
        }
    }
    // Leftover values fail only in number mode. In text mode extra values are ignored and missing
    // ones fill as ''.
    if (next != values.size() && bare == BareMarker::Number)
        return std::nullopt;
    return filled + statement.mid(from);
}

} // namespace

std::optional<QString> fillSql(const QString &statement, const QStringList &values)
{
    return fill(statement, values, BareMarker::Number);
}

QString fillSqlTexts(const QString &statement, const QStringList &values)
{
    Q_ASSERT(statement.count(QLatin1String("%s"), Qt::CaseInsensitive) == values.size());
    return *fill(statement, values, BareMarker::Text);
}

QString fillSqlTexts(const statements::NamedStatement &statement, const QStringList &values, const QString &conditions)
{
    const QString text = statement.text();
    const QString slot = QString::fromUtf8(statements::ConditionSlot.data(), qsizetype(statements::ConditionSlot.size()));
    const qsizetype at = text.indexOf(slot);
    Q_ASSERT(at >= 0);
    const QString head = text.left(at);
    // The marker count before the slot decides the split: with two markers before it and one
    // after, values 0 and 1 go to the head and value 2 to the tail.
    const qsizetype headValues = head.count(QLatin1String("%s"), Qt::CaseInsensitive);
    return fillSqlTexts(head, values.mid(0, headValues)) + conditions
        + fillSqlTexts(text.mid(at + slot.size()), values.mid(headValues));
}

} // namespace qx
