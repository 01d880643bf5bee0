#include "log.h"
#include "clock.h"
#include "paths.h"

#include <QFile>

namespace qx {

bool Log(const QString &text, const QString &filePath)
{
    QFile file(filePath.isEmpty() ? LOGDATAPATHFILE : filePath);
    if (file.fileName().isEmpty() || !file.open(QIODevice::Append | QIODevice::WriteOnly))
        return false;
    const QString stamp = clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    const QByteArray line = (QLatin1Char('(') + stamp + QStringLiteral(") ") + text).toUtf8() + '\n';
    return file.write(line) == line.size();
}

} // namespace qx
