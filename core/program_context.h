#pragma once
#include "core/envelopes.h"
#include "core/login.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/startup_load.h"

namespace qx {

// What one running program holds for its whole run: its files, settings,
// request templates, session, channel and start-up lists. `main` (or a
// test's fixture) owns one and hands each controller and window the parts it
// uses; two contexts can live in one process, each with its own session.
struct ProgramContext {
    explicit ProgramContext(const ProgramPaths &paths);
    ProgramContext(const ProgramContext &) = delete;
    ProgramContext &operator=(const ProgramContext &) = delete;

    ProgramPaths paths;
    IniFile settings;        // GS_EnvFile, on paths.settingsFile
    TXMLLIST templates;      // GXML_DATA
    TUSER_SET userSet;       // GT_USERSET
    ProgramSession session;  // GT_USERIF and what the login opened
    Tdm channel;             // dm
    Tdm *dataModule = &channel; // what the requests and the login go through; a test may point it elsewhere
    ChannelRequests requests;
    StartupLists lists;      // GSL_*

    // The login's view of the session, requests and channel.
    LoginContext login() { return {session, requests, dataModule}; }
};

} // namespace qx
