#pragma once
// Test doubles of the store program's seams to the platform.
#include "tests/support/recording_seams.h"

#include "core/requests.h"
#include "core/session.h"
#include "core/settings.h"
#include "store/business_checks.h"
#include "core/web_poster.h"

#include <QList>
#include <functional>

// The store's acceptance gates wired as the main window wires them, with
// the sounds recorded and the load state read over real HTTP.
struct RecordedGates {
    RecordingSoundPlayer player;
    qx::ProgramSounds sounds{player, qx::GT_USERSET};
    qx::NetworkWebPoster web;
    qx::store::BusinessChecks checks{qx::GT_USERIF, qx::programRequests(), sounds, web};
};

// A gate that answers as the test says.
class ScriptedGate : public qx::store::AcceptanceGate {
public:
    std::function<qx::store::GateRefusal(const QString &address)> answer = [](const QString &) {
        return qx::store::GateRefusal::None;
    };
    qx::store::GateRefusal checkAcceptance(const QString &address) override { return answer(address); }
};
