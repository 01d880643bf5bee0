#include "executable_names.h"

#include <QHash>

namespace qx::updater {

QString platformFileName(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    static const QHash<QString, QString> names{
        {AgencyProgramFile, QStringLiteral("QX_ADM")},
        {DeliveredUpdaterFile, QStringLiteral("Updater")},
        {InstalledUpdaterFile, QStringLiteral("QXADMUpdater")},
    };
    return names.value(name, name);
#endif
}

} // namespace qx::updater
