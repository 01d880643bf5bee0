#pragma once
#include "core/paths.h"

#include <QFile>
#include <QString>

// The text of the run's log file (LOGDATAPATHFILE), empty when there is none.
inline QString runLogText()
{
    QFile file(qx::LOGDATAPATHFILE);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
