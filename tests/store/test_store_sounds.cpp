// The mute rule of proc_playsound and the wave resources the program carries.
#include "store_seams.h"

#include "core/settings.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTest>

using namespace qx;

class TestProgramSounds : public QObject {
    Q_OBJECT

    TUSER_SET userSet;

private slots:
    // ProgramSounds works on this userSet, so changes made after construction take effect, as
    // muteCheckedAgainBeforePlaying relies on.
    void init() { userSet = {}; }

    void playsWhenNotMuted()
    {
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, userSet);
        sounds.proc_playsound(6);
        sounds.proc_playsound(30);
        // The play step is handed to the event loop, as a sound thread would.
        QVERIFY(player.played.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(player.played, (QList<int>{6, 30}));
    }

    void mutedQueuesNothing()
    {
        // With MuteSound 1 before the call, nothing reaches the player even after the event loop
        // runs.
        userSet.MuteSound = QStringLiteral("1");
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, userSet);
        sounds.proc_playsound(0);
        QCoreApplication::processEvents();
        QVERIFY(player.played.isEmpty());
    }

    // Muting after proc_playsound but before the event loop runs still silences the sound, so the
    // flag is read again at play time.
    void muteCheckedAgainBeforePlaying()
    {
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, userSet);
        sounds.proc_playsound(1);
        userSet.MuteSound = QStringLiteral("1");
        QCoreApplication::processEvents();
        QVERIFY(player.played.isEmpty());
    }

    // setMuted writes 1 or 0 into MuteSound; proc_playsound obeys it while playTest does not, so 6
    // is dropped, 0 plays while muted and 7 plays after unmuting.
    void theBoxSetsTheOneFlagAndTheSpeakerTestStillPlays()
    {
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, userSet);
        sounds.setMuted(true);
        QCOMPARE(userSet.MuteSound, QStringLiteral("1"));
        QVERIFY(sounds.muted());
        sounds.proc_playsound(6); // the load-state sound of the gates
        sounds.playTest(0);
        QCoreApplication::processEvents();
        QCOMPARE(player.played, QList<int>{0});
        sounds.setMuted(false);
        QCOMPARE(userSet.MuteSound, QStringLiteral("0"));
        sounds.proc_playsound(7);
        QCoreApplication::processEvents();
        QCOMPARE(player.played, (QList<int>{0, 7}));
    }

    void waveResources_data()
    {
        QTest::addColumn<int>("number");
        // The numbers the program carries a wave for: 0 to 8 and every multiple of 5 from 25 to
        // 50.
        for (int number : {0, 1, 2, 3, 4, 5, 6, 7, 8, 25, 30, 35, 40, 45, 50})
            QTest::addRow("WAVE%d", number) << number;
    }
    void waveResources()
    {
        QFETCH(int, number);
        QFile wave(waveResource(number));
        QVERIFY2(wave.open(QIODevice::ReadOnly), qPrintable(wave.fileName()));
        // 44 bytes is the canonical RIFF/WAVE header, enough for the tags, channel count and
        // sample rate.
        const QByteArray header = wave.read(44);
        QCOMPARE(header.left(4), QByteArray("RIFF"));
        QCOMPARE(header.mid(8, 4), QByteArray("WAVE"));
        // In that header bytes 22 to 23 hold the channel count and 24 to 27 the sample rate, both
        // little-endian.
        QDataStream in(header.mid(22, 6));
        in.setByteOrder(QDataStream::LittleEndian);
        quint16 channels = 0;
        quint32 sampleRate = 0;
        in >> channels >> sampleRate;
        QCOMPARE(channels, quint16(1));
        QCOMPARE(sampleRate, quint32(16000));
        QVERIFY(wave.size() > 16000); // at least half a second of speech
    }

    // 9 lies between 8 and 25, outside the list above, so waveResource(9) must name no existing
    // file.
    void noResourceForUnknownNumbers() { QVERIFY(!QFile::exists(waveResource(9))); }
};

QTEST_GUILESS_MAIN(TestProgramSounds)
#include "test_store_sounds.moc"
