#pragma once
// Test doubles of the store program's seams to the platform.
#include "store/business_checks.h"
#include "store/sound_player.h"
#include "store/system_clock_setter.h"
#include "store/web_poster.h"

#include <QList>

class RecordingSoundPlayer : public qx::store::SoundPlayer {
public:
    QList<int> played;
    void play(int number) override { played << number; }
};

class RecordingClockSetter : public qx::store::SystemClockSetter {
public:
    QList<QDateTime> calls;
    bool setUtc(const QDateTime &utc) override
    {
        calls << utc;
        return true;
    }
};

// The store's acceptance gates wired as the main window wires them, with
// the sounds recorded and the load state read over real HTTP.
struct RecordedGates {
    RecordingSoundPlayer player;
    qx::store::StoreSounds sounds{player};
    qx::store::NetworkWebPoster web;
    qx::store::BusinessChecks checks{sounds, web};
};
