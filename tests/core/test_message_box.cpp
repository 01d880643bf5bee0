/*
 * Checks how GMessagebox turns a message code into a box kind, passes the box to whichever
 * presenter is installed, and arms the installed close timer after it. The presenter and timer are
 * process-wide and set with setMessagePresenter and setBoxCloseTimer; each test installs its own
 * stack objects and cleanup removes them. The store timer looks for a window by title on each
 * tick. The agency timer reads its interval from the GER section of an ini file and closes the
 * message box by caption. FakeWindowCloser keeps windows as sets of titles, so tests can drive
 * ticks by hand and check which titles were asked for.
 */
#include "core/box_close_timer.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/settings.h"
#include "recording_presenter.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;

namespace {
// Windows are titles in a set; closing one removes it.
class FakeWindowCloser final : public WindowCloser {
public:
    // Titles of top-level windows the store timer may find; tests add a title to make that window
    // appear.
    QSet<QString> openWindows;
    // Captions of open message boxes, searched by closeMessageBox.
    QSet<QString> openMessageBoxes;
    // Every title or caption asked for, in call order, including ones that were not open, so tests
    // can count attempts.
    QStringList closeRequests;

    bool closeTopLevelWindow(const QString &title) override { return close(openWindows, title); }
    bool closeMessageBox(const QString &caption) override { return close(openMessageBoxes, caption); }

private:
    // Records the request before removing, so a miss is recorded too; the result is
    // QSet::remove's, true only when the title was present.
    bool close(QSet<QString> &windows, const QString &title)
    {
        closeRequests << title;
        return windows.remove(title);
    }
};
} // namespace

// Registers the optional kind with the meta-type system so it can be a QTest data column and be
// compared by QCOMPARE.
Q_DECLARE_METATYPE(std::optional<qx::MessageKind>)

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test: removes the presenter and timer, which were stack objects of the test
    // that just ended, so later calls do not reach destroyed objects.
    void cleanup()
    {
        setMessagePresenter(nullptr);
        setBoxCloseTimer(nullptr);
    }

    // A one-letter code is read as that letter, and a code of five or more letters by its fifth,
    // so ZEMKI is Information and IIIIQI is Question. A four-letter code such as ZEMK, the empty
    // code, a lower-case letter and letters other than I, Q, W and E give no kind.
    void kindOfCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<MessageKind>>("kind");
        QTest::newRow("I") << "I" << std::optional(MessageKind::Information);
        QTest::newRow("Q") << "Q" << std::optional(MessageKind::Question);
        QTest::newRow("W") << "W" << std::optional(MessageKind::Warning);
        QTest::newRow("E") << "E" << std::optional(MessageKind::Error);
        QTest::newRow("connection notice") << "ZEMKI" << std::optional(MessageKind::Information);
        QTest::newRow("server error") << "ZEMKE" << std::optional(MessageKind::Error);
        QTest::newRow("only the fifth counts") << "IIIIQI" << std::optional(MessageKind::Question);
        QTest::newRow("fifth X") << "ABCDX" << std::optional<MessageKind>();
        QTest::newRow("one other letter") << "X" << std::optional<MessageKind>();
        QTest::newRow("lower case") << "i" << std::optional<MessageKind>();
        QTest::newRow("too short") << "ZEMK" << std::optional<MessageKind>();
        QTest::newRow("empty") << "" << std::optional<MessageKind>();
    }
    void kindOfCode()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<MessageKind>, kind);
        QCOMPARE(messageKindOf(code), kind);
    }

    // Answers are used in list order, one per shown box: the first call gets mrCancel and the
    // second mrOk. The caption comes out as QX, not from the text or the code.
    void questionReturnsTheButtonPressed()
    {
        RecordingPresenter presenter;
        presenter.answers = {mrCancel, mrOk};
        setMessagePresenter(&presenter);
        QCOMPARE(GMessagebox(QStringLiteral("삭제할까요?"), QStringLiteral("Q")), mrCancel);
        QCOMPARE(GMessagebox(QStringLiteral("삭제할까요?"), QStringLiteral("Q")), mrOk);
        QCOMPARE(presenter.shown.size(), 2);
        QCOMPARE(presenter.shown[0].kind, MessageKind::Question);
        QCOMPARE(presenter.shown[0].caption, QStringLiteral("QX"));
        QCOMPARE(presenter.shown[0].text, QStringLiteral("삭제할까요?"));
    }

    // ABCDX has five letters but its fifth is X, so there is no kind: GMessagebox returns mrNone
    // without showing a box, and the timer is neither started nor given an interval.
    void codeOfNoKindShowsNothingAndArmsNothing()
    {
        RecordingPresenter presenter;
        FakeWindowCloser closer;
        StoreBoxCloseTimer timer(closer);
        setMessagePresenter(&presenter);
        setBoxCloseTimer(&timer);
        QCOMPARE(GMessagebox(QStringLiteral("x"), QStringLiteral("ABCDX")), mrNone);
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(!timer.isActive());
        QCOMPARE(timer.interval(), 0);
    }

    // With no presenter installed, because cleanup left none, GMessagebox writes the caption in
    // brackets followed by the text to the log and answers mrOk.
    void headlessDefaultLogsAndAnswersOk()
    {
        QTemporaryDir dir;
        const QString savedLog = logFile();
        setLogFile(dir.filePath(QStringLiteral("run.log")));
        const int result = GMessagebox(QStringLiteral("서버 오류"), QStringLiteral("ZEMKE"));
        QFile log(logFile());
        // Restores the log path before any check, so a failing QCOMPARE, which returns early,
        // cannot leave the path inside the temporary directory that is deleted at scope end.
        setLogFile(savedLog);
        QCOMPARE(result, mrOk);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("[QX] 서버 오류")));
    }

    // An Information box arms the store timer at 1500 ms. Each tick asks to close DEVAD: the first
    // tick finds no such window and keeps running, and the second closes it and stops. The Other
    // window is left open, so closeRequests holds DEVAD twice.
    void storeTimerClosesTheAdWindowOnceItExists()
    {
        RecordingPresenter presenter;
        FakeWindowCloser closer;
        StoreBoxCloseTimer timer(closer);
        setMessagePresenter(&presenter);
        setBoxCloseTimer(&timer);

        GMessagebox(QStringLiteral("저장되었습니다"), QStringLiteral("I"));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 1500);

        timer.tick();
        QVERIFY2(timer.isActive(), "keeps looking while no such window exists");
        closer.openWindows << QStringLiteral("Other") << QStringLiteral("DEVAD");
        timer.tick();
        QVERIFY(!timer.isActive());
        QCOMPARE(closer.openWindows, QSet<QString>{QStringLiteral("Other")});
        QCOMPARE(closer.closeRequests, QStringList({"DEVAD", "DEVAD"}));
    }

    void storeTimerIsOnlyEnabledForInformation_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("question") << "Q";
        QTest::newRow("warning") << "W";
        QTest::newRow("error") << "ZEMKE";
    }
    // Arming for any kind except Information still sets the 1500 ms interval but does not start
    // the timer. Every code in the rows has a kind, so the dereferenced optional is never empty
    // here.
    void storeTimerIsOnlyEnabledForInformation()
    {
        QFETCH(QString, code);
        FakeWindowCloser closer;
        StoreBoxCloseTimer timer(closer);
        timer.arm(*messageKindOf(code));
        QCOMPARE(timer.interval(), 1500);
        QVERIFY(!timer.isActive());
    }

    // Time_Close is in seconds and becomes milliseconds with ties going to the even number: 0.0625
    // s is 62.5 ms and gives 62, while 0.1875 s is 187.5 ms and gives 188. The result is 0 when
    // Message_Close is 0 or missing, or when the time is missing, not a number, negative or
    // infinite.
    void agencyInterval_data()
    {
        QTest::addColumn<QByteArray>("ger");
        QTest::addColumn<int>("interval");
        QTest::newRow("whole seconds") << QByteArray("Message_Close=1\nTime_Close=3\n") << 3000;
        QTest::newRow("fraction") << QByteArray("Message_Close=1\nTime_Close=1.5\n") << 1500;
        QTest::newRow("half rounds down to even") << QByteArray("Message_Close=1\nTime_Close=0.0625\n") << 62;
        QTest::newRow("half rounds up to even") << QByteArray("Message_Close=1\nTime_Close=0.1875\n") << 188;
        QTest::newRow("switched off") << QByteArray("Message_Close=0\nTime_Close=3\n") << 0;
        QTest::newRow("switch missing") << QByteArray("Time_Close=3\n") << 0;
        QTest::newRow("time missing") << QByteArray("Message_Close=1\n") << 0;
        QTest::newRow("time not a number") << QByteArray("Message_Close=1\nTime_Close=abc\n") << 0;
        QTest::newRow("time negative") << QByteArray("Message_Close=1\nTime_Close=-2\n") << 0;
        QTest::newRow("time infinite") << QByteArray("Message_Close=1\nTime_Close=inf\n") << 0;
    }
    void agencyInterval()
    {
        QFETCH(QByteArray, ger);
        QFETCH(int, interval);
        QTemporaryDir dir;
        const IniFile settings(dir.filePath(QStringLiteral("QX_env.ini")));
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes the ini text directly under a GER header, so values such as abc or inf reach the
        // reader unchanged.
        file.write("[GER]\n" + ger);
        file.close();
        QCOMPARE(AgencyBoxCloseTimer::closeIntervalMs(settings), interval);
    }

    // The agency timer reads the settings each time it is armed. With no file it stays off. Once
    // both keys are written, a Question box sets the interval to 2000 ms without starting it, and
    // the Information code ZEMKI starts it.
    void agencyTimerClosesInformationBoxAfterConfiguredTime()
    {
        QTemporaryDir dir;
        IniFile settings(dir.filePath(QStringLiteral("QX_env.ini")));
        FakeWindowCloser closer;
        AgencyBoxCloseTimer timer(closer, settings);
        RecordingPresenter presenter;
        setMessagePresenter(&presenter);
        setBoxCloseTimer(&timer);

        GMessagebox(QStringLiteral("a"), QStringLiteral("I"));
        QVERIFY2(!timer.isActive(), "no settings file: closing is off");

        QVERIFY(settings.writeString(QStringLiteral("GER"), QStringLiteral("Message_Close"), QStringLiteral("1")));
        QVERIFY(settings.writeString(QStringLiteral("GER"), QStringLiteral("Time_Close"), QStringLiteral("2")));
        GMessagebox(QStringLiteral("b"), QStringLiteral("Q"));
        QCOMPARE(timer.interval(), 2000);
        QVERIFY(!timer.isActive());

        GMessagebox(QStringLiteral("c"), QStringLiteral("ZEMKI"));
        QVERIFY(timer.isActive());
        // A box captioned QX is now open; one tick closes it by that caption and stops the timer.
        closer.openMessageBoxes << QStringLiteral("QX");
        timer.tick();
        QVERIFY(closer.openMessageBoxes.isEmpty());
        QVERIFY(!timer.isActive());
    }

    // A tick with no box open still stops the timer after one close request for QX, so a box the
    // person already closed leaves no timer running.
    void agencyTickStopsEvenWhenTheBoxIsGone()
    {
        QTemporaryDir dir;
        IniFile settings(dir.filePath(QStringLiteral("QX_env.ini")));
        QVERIFY(settings.writeString(QStringLiteral("GER"), QStringLiteral("Message_Close"), QStringLiteral("1")));
        QVERIFY(settings.writeString(QStringLiteral("GER"), QStringLiteral("Time_Close"), QStringLiteral("1")));
        FakeWindowCloser closer;
        AgencyBoxCloseTimer timer(closer, settings);
        timer.arm(MessageKind::Information);
        QVERIFY(timer.isActive());
        timer.tick();
        QVERIFY(!timer.isActive());
        QCOMPARE(closer.closeRequests, QStringList{QStringLiteral("QX")});
    }
};

QTEST_GUILESS_MAIN(TestMessageBox)
#include "test_message_box.moc"
