#pragma once
#include <QObject>
#include <QString>

namespace qx {

struct TUSER_SET;

// Plays one of the program's wave resources ("WAVE" + number) without
// waiting for it to end; a new sound cuts off the one playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(int number) = 0;
};

// The resource path of sound `number` (":/sounds/WAVE6.wav").
QString waveResource(int number);

// `proc_playsound` with the mute rule: a sound is only queued while
// "MuteSound" of the user settings is "0", and the queued step, run by the
// event loop right after, checks the flag again before it plays. That one
// flag mutes every sound of the program; the board's check box sets it.
class ProgramSounds : public QObject {
    Q_OBJECT
public:
    ProgramSounds(SoundPlayer &player, TUSER_SET &settings, QObject *parent = nullptr);
    void proc_playsound(int iIdx);
    // The speaker test plays even while muted: the clerk asked for it.
    void playTest(int iIdx);

    bool muted() const;
    // For the running program only, as the check box does.
    void setMuted(bool muted);

private:
    SoundPlayer &m_player;
    TUSER_SET &m_settings;
};

} // namespace qx
