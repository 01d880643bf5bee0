#pragma once
// Test doubles of the store program's seams to the platform.
#include "tests/support/recording_seams.h"

#include "core/program_context.h"
#include "core/web_poster.h"
#include "store/business_checks.h"
#include "store/management_pages.h"

#include <QList>
#include <functional>

// The store's acceptance gates wired as the main window wires them, with
// the sounds recorded and the load state read over real HTTP from the web
// server of the context's settings.
struct RecordedGates {
    explicit RecordedGates(qx::ProgramContext &context)
        : sounds(player, context.userSet)
        , web(context.session.token)
        , checks(context.session.user, context.requests, sounds, web,
                 qx::store::managementServerBase(qx::DeploymentSettings::load(context.settings)))
    {
    }
    RecordingSoundPlayer player;
    qx::ProgramSounds sounds;
    qx::NetworkWebPoster web;
    qx::store::BusinessChecks checks;
};

// A gate that answers as the test says.
class ScriptedGate : public qx::store::AcceptanceGate {
public:
    std::function<qx::store::GateRefusal(const QString &address)> answer = [](const QString &) {
        return qx::store::GateRefusal::None;
    };
    qx::store::GateRefusal checkAcceptance(const QString &address) override { return answer(address); }
};
