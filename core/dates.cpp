#include "core/dates.h"

#include "core/clock.h"

#include <QHash>

namespace qx {

QString GetDateTime(const QString &ss_Format)
{
    // Callers spell minutes "mm" as the classic format does; Qt wants "MM"
    // for months, so each accepted format maps to its Qt spelling.
    static const QHash<QString, QString> qtFormats = {
        {QStringLiteral("yyyy-mm-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd hh:mm:ss")},
        {QStringLiteral("yyyymmddhhmmss"), QStringLiteral("yyyyMMddhhmmss")},
        {QStringLiteral("yyyymmdd"), QStringLiteral("yyyyMMdd")},
        {QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("hhmmss"), QStringLiteral("hhmmss")},
        {QStringLiteral("yyyy-mm-dd hh:mm:ss:zzz"), QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")},
    };
    const auto format = qtFormats.constFind(ss_Format);
    if (format == qtFormats.constEnd())
        return {};
    return clock().now().toString(*format);
}

} // namespace qx
