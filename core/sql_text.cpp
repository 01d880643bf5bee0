#include "sql_text.h"

#include <QRegularExpression>

namespace qx {

QString sqlQuote(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString sqlQuoteN(const QString &value)
{
    return QLatin1Char('N') + sqlQuote(value);
}

std::optional<QString> sqlNumber(const QString &value)
{
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString trimmed = value.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

} // namespace qx
