#pragma once
// Test doubles of the platform seams every program shares: they record what
// the program asked of them.
#include "core/sound_player.h"
#include "core/system_clock_setter.h"

#include <QDateTime>
#include <QList>

class RecordingSoundPlayer : public qx::SoundPlayer {
public:
    QList<int> played;
    void play(int number) override { played << number; }
};

class RecordingClockSetter : public qx::SystemClockSetter {
public:
    QList<QDateTime> calls;
    bool setUtc(const QDateTime &utc) override
    {
        calls << utc;
        return true;
    }
};
