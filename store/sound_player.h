#pragma once
#include <QObject>
#include <QString>

namespace qx::store {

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
// event loop right after, checks the flag again before it plays.
class StoreSounds : public QObject {
public:
    explicit StoreSounds(SoundPlayer &player, QObject *parent = nullptr);
    void proc_playsound(int iIdx);

private:
    SoundPlayer &m_player;
};

} // namespace qx::store
