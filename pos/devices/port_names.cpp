/*
 * Turns a configured port name into a device path, using the settings file's Serial section before
 * falling back to the built-in numbering.
 */
#include "port_names.h"

#include "core/settings.h"

#include <QRegularExpression>

namespace qx::pos {

QString serialDevicePath(const QString &port, const IniFile &settings)
{
    const QString name = port.trimmed();
    if (name.startsWith(QLatin1String("/dev/")))
        return name;
    static const QRegularExpression numbered(QStringLiteral("^(?:COM)?(\\d{1,3})$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(name);
    const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (number < 1)
        return {};
    const QString mapped = settings.readString(QStringLiteral("Serial"), QStringLiteral("COM%1").arg(number)).trimmed();
    // An unmapped "COM3" gives /dev/ttyS2. "0" and "COM1000" give an empty path, because the
    // pattern allows only one to three digits and n must be at least 1.
    return mapped.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(number - 1) : mapped;
}

} // namespace qx::pos
