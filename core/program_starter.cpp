/*
 * Starts the program as a detached process through QProcess and returns whether it started.
 */
#include "program_starter.h"

#include <QProcess>

namespace qx {

bool DetachedProgramStarter::start(const QString &program, const QStringList &arguments,
                                   const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

} // namespace qx
