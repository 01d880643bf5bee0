#pragma once
#include "core/sound_player.h"

#include <QSoundEffect>

namespace qx {

// The real player: QSoundEffect on the compiled-in wave resources. A machine
// without a sound output plays nothing, quietly.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    void play(int number) override;

private:
    QSoundEffect m_effect;
    bool m_hasOutput;
};

} // namespace qx
