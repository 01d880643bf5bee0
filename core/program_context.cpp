/*
 * Opens the settings on the settings file and binds the requests to this context's members.
 */
#include "program_context.h"

namespace qx {

ProgramContext::ProgramContext(const ProgramPaths &paths)
    : paths(paths)
    , settings(paths.settingsFile)
    , requests(dataModule, templates, session)
{
}

} // namespace qx
