/*
 * Maps sound numbers to wave resource paths and wraps a SoundPlayer with the user's mute setting,
 * kept as the text "0" or "1" in TUSER_SET. Normal sounds are deferred to the event loop; playTest
 * plays at once regardless of mute.
 */
#include "sound_player.h"

#include "core/settings.h"

#include <QMetaObject>

namespace qx::store {

QString waveResource(int number)
{
    return QStringLiteral(":/sounds/WAVE%1.wav").arg(number);
}

StoreSounds::StoreSounds(SoundPlayer &player, TUSER_SET &settings, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_settings(settings)
{
}

bool StoreSounds::muted() const
{
    // Any value other than "0", empty included, counts as muted.
    return m_settings.MuteSound != QLatin1String("0");
}

void StoreSounds::setMuted(bool muted)
{
    m_settings.MuteSound = muted ? QStringLiteral("1") : QStringLiteral("0");
}

void StoreSounds::proc_playsound(int iIdx)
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

void StoreSounds::playTest(int iIdx)
{
    m_player.play(iIdx);
}

} // namespace qx::store
