#include "sound_player.h"

#include "core/settings.h"

#include <QMetaObject>

namespace qx::store {

namespace {

bool soundsOn()
{
    return GT_USERSET.MuteSound == QLatin1String("0");
}

} // namespace

QString waveResource(int number)
{
    return QStringLiteral(":/sounds/WAVE%1.wav").arg(number);
}

StoreSounds::StoreSounds(SoundPlayer &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
}

void StoreSounds::proc_playsound(int iIdx)
{
    if (!soundsOn())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, iIdx] {
            if (soundsOn())
                m_player.play(iIdx);
        },
        Qt::QueuedConnection);
}

} // namespace qx::store
