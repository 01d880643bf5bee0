/*
 * Registration only writes a log line naming the component, since there is no registry to call.
 */
#include "component_registrar.h"

#include "core/log.h"

namespace qx::updater {

void LoggingComponentRegistrar::registerComponent(const QString &full_path)
{
    Log(QStringLiteral("[Updater.Register] regsvr32 %1: no component registry on this system, skipped").arg(full_path));
}

} // namespace qx::updater
