/*
 * Formats whole won with English-locale digit grouping and turns typed amounts and decimals into
 * numbers only when the text matches a strict pattern, so a mistyped value gives nothing instead
 * of a wrong number.
 */
#include "core/money.h"

#include <QLocale>
#include <QRegularExpression>

namespace qx {

QString formatMoney(qint64 amount)
{
    return QLocale(QLocale::English).toString(amount);
}

std::optional<qint64> parseMoney(const QString &text)
{
    // Either one to three digits followed by comma groups of exactly three, or plain digits, with
    // an optional won sign; "1,50" and "15.000" fail here.
    static const QRegularExpression money(QStringLiteral("^(\\d{1,3}(,\\d{3})+|\\d+)\\s*(원)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    if (!money.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Removing the commas and the won sign leaves only digits; toLongLong still fails on values
    // beyond qint64, and that gives nothing.
    const qint64 amount = QString(trimmed).remove(QLatin1Char(',')).remove(QStringLiteral("원")).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(amount) : std::nullopt;
}

std::optional<double> parseDecimal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^\\d+(\\.\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toDouble();
}

} // namespace qx
