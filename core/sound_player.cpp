/*
 * Wraps a SoundPlayer with the mute flag of the shared user settings and maps sound numbers to
 * resource paths.
 */
#include "sound_player.h"

#include "core/settings.h"

#include <QMetaObject>

namespace qx {

QString waveResource(int number)
{
    return QStringLiteral(":/sounds/WAVE%1.wav").arg(number);
}

ProgramSounds::ProgramSounds(SoundPlayer &player, TUSER_SET &settings, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_settings(settings)
{
}

bool ProgramSounds::muted() const
{
    // Any value other than "0" counts as muted.
    return m_settings.MuteSound != QLatin1String("0");
}

void ProgramSounds::setMuted(bool muted)
{
    // Changes only the referenced settings object; nothing is written to the file here.
    m_settings.MuteSound = muted ? QStringLiteral("1") : QStringLiteral("0");
}

void ProgramSounds::proc_playsound(int iIdx)
{
    if (muted())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, iIdx] {
            if (!muted())
                m_player.play(iIdx);
        },
        Qt::QueuedConnection);
}

void ProgramSounds::playTest(int iIdx)
{
    m_player.play(iIdx);
}

} // namespace qx
