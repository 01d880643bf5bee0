/*
 * Each double appends its arguments to a public list in call order and does nothing else; the
 * clock setter and the starter always return true, so the program sees every clock change and
 * launch succeed.
 */
#pragma once
// Test doubles of the platform seams every program shares: they record what
// the program asked of them.
#include "core/program_starter.h"
#include "core/sound_player.h"
#include "core/system_clock_setter.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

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

class RecordingStarter : public qx::ProgramStarter {
public:
    // One launch request, as the program passed it.
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    QList<Start> started;
    bool start(const QString &program, const QStringList &arguments, const QString &workingDirectory) override
    {
        started << Start{program, arguments, workingDirectory};
        return true;
    }
};
