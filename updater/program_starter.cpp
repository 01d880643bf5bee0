/*
 * Starts the program without arguments as a detached process that outlives the updater.
 */
#include "program_starter.h"

#include <QProcess>

namespace qx::updater {

bool DetachedProgramStarter::start(const QString &program, const QString &workingDirectory)
{
    return QProcess::startDetached(program, {}, workingDirectory);
}

} // namespace qx::updater
