#include "qt_sound_player.h"

#include "core/log.h"

#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QUrl>

namespace qx {

QtSoundPlayer::QtSoundPlayer()
    : m_hasOutput(!QMediaDevices::audioOutputs().isEmpty())
{
}

void QtSoundPlayer::play(int number)
{
    if (!m_hasOutput)
        return;
    const QString resource = waveResource(number);
    if (!QFile::exists(resource)) {
        Log(QStringLiteral("main[proc_playsound:no wave resource ") + resource);
        return;
    }
    // One effect for all sounds: a new sound cuts off the one playing.
    m_effect.stop();
    m_effect.setSource(QUrl(QStringLiteral("qrc") + resource));
    m_effect.play();
}

} // namespace qx
