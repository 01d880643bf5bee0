#pragma once
#include "core/settings.h"

#include <QStringList>

class QRandomGenerator;

namespace qx {

// The agency program's start before its window opens (FormCreate): a first
// argument "id,pw" presets the login; the request templates are loaded from
// "dr.dt" (a missing file is reported and the program goes on).
void agencyFormCreate(const QStringList &arguments);

// The initialization once the window shows, up to the login: the
// middleware host from the settings with one of the eight ports drawn at
// random, and the user settings (mute flag).
void agencyPrepareLogin(QRandomGenerator &generator, const IniFile &settings = GS_EnvFile);

} // namespace qx
