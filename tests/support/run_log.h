#pragma once
#include "core/clock.h"
#include "core/log.h"
#include "core/paths.h"

#include <QFile>
#include <QString>

// Prepares `directory` as a program directory started today (by the current
// clock): its log folders, and its log file as the run's log.
inline qx::ProgramPaths logInto(const QString &directory)
{
    const qx::ProgramPaths paths = qx::programPaths(directory, qx::clock().now().date());
    qx::preparePaths(paths);
    return paths;
}

// The text of the run's log file, empty when there is none.
inline QString runLogText()
{
    QFile file(qx::logFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
