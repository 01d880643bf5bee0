/*
 * Maps the three program files to their platform names and recognises them under either name; all
 * other names pass through unchanged.
 */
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
    // Using the name itself as the default of value() is what leaves unknown names untouched.
    return names.value(name, name);
#endif
}

bool isProgramFile(const QString &name)
{
    for (const QString &program : {AgencyProgramFile, DeliveredUpdaterFile, InstalledUpdaterFile})
        if (name == program || name == platformFileName(program))
            return true;
    return false;
}

} // namespace qx::updater
