// The store main window's start sequence, post-login start-up and shutdown.
#include "store_seams.h"
#include "store_fixture.h"

#include "store/store_main.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace qx;
using namespace qx::store;

namespace {

// Records what the start sequence asks of the windows, in order.
class RecordingShell : public StoreShell {
public:
    // Each override appends one fixed label, so tests compare the exact order of window requests
    // against lists of these labels.
    QStringList calls;
    QString loadFor; // the user the start-up load was for
    QUrl notice;
    // Holds the last value setBoardMute received: false in postLoginStartUp, true once MuteSound
    // is 1 in userSettingsAreRead.
    bool muted = false;
    // What the login window does when shown: nothing (the user leaves it).
    std::function<void(qx::LoginController &)> onLoginWindow = [](qx::LoginController &login) {
        // By default the window asks to exit, as if the user closed it; that is why a bad argument
        // ends in login window then terminate.
        login.requestExit();
    };

    void showLoginWindow(qx::LoginController &login) override
    {
        calls << QStringLiteral("login window");
        onLoginWindow(login);
    }
    // Always refuses, so no test here depends on a second login succeeding.
    bool logInAgain(qx::LoginController &, const QString &) override
    {
        calls << QStringLiteral("login again");
        return false;
    }
    void runStartupLoad(const StartupLoadJob &job) override
    {
        calls << QStringLiteral("startup load");
        loadFor = job.user.ID;
    }
    void createChildWindows() override { calls << QStringLiteral("child windows"); }
    void setBoardMute(bool on) override
    {
        muted = on;
        calls << QStringLiteral("mute");
    }
    void showNotice(const QUrl &url) override
    {
        notice = url;
        calls << QStringLiteral("notice");
    }
    void showBoard() override { calls << QStringLiteral("board"); }
    void openPos() override { calls << QStringLiteral("pos"); }
    void closePos() override { calls << QStringLiteral("close pos"); }
    void closeChildWindows() override { calls << QStringLiteral("close children"); }
    void terminate() override { calls << QStringLiteral("terminate"); }
};

// Overwrites any existing file; used to plant the delivered Updater and the installed QXUpdater
// before FormCreate runs.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which equals neither "new" nor "old".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ports serverPort draws from unless a test replaces it; portIsDrawnFromTheEight checks every
// draw against this list.
const QStringList ServerPorts{"19991", "19992", "19993", "19994", "19981", "19982", "19983", "19984"};

} // namespace

class TestStoreMain : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fixture;
    RecordingShell shell;
    RecordingSoundPlayer player;
    std::unique_ptr<NetworkWebPoster> web;
    RecordingClockSetter clockSetter;
    // StoreMain is given the shell, player, web poster, clock setter and fixture context, so
    // cleanup resets it before the fixture.
    std::unique_ptr<StoreMain> main;

    // Ends in a slash so file and folder names can be appended directly.
    QString programDir() const { return fixture->programDir.path() + QLatin1Char('/'); }

    // The program's start up to the login.
    void startWithArgument(const QString &argument)
    {
        // FormCreate runs before Proc_Initialization, as at program start; the second element is
        // the command-line argument, a store,password pair or whatever a test tries.
        main->FormCreate();
        main->Proc_Initialization({QStringLiteral("QX_Shop"), argument});
    }

private slots:
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        QX_START_STORE_FIXTURE(*fixture);
        // Assigning a fresh shell empties calls and restores the default login behaviour that
        // exits.
        shell = RecordingShell();
        player.played.clear();
        clockSetter.calls.clear();
        // The poster is rebuilt from the new fixture's session token on every test.
        web = std::make_unique<NetworkWebPoster>(fixture->context.session.token);
        main = std::make_unique<StoreMain>(shell, fixture->context, player, *web, clockSetter);
        // The live middleware listens on one port, not on the eight.
        main->serverPort = [this] { return QString::number(fixture->live->port()); };
        // dr.dt lives beside the program.
        QVERIFY(QFile::copy(QStringLiteral(QX_DRDT_PATH), programDir() + QStringLiteral("dr.dt")));
        // Templates are emptied so commandLineLogin can show that logging in loads them again.
        fixture->context.templates = {};
        fixture->boxes.shown.clear();
    }
    void cleanup()
    {
        // main goes first because it refers to the fixture's context.
        main.reset();
        fixture.reset();
    }

    void formCreate()
    {
        // The version set here is read back into GS_PRJ_VERSION and shown as Ver.2.3.4.5 in the
        // status pane.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4.5"));
        // LOG is removed first so the test proves FormCreate creates it and points the day's log
        // file into it.
        QVERIFY(QDir(programDir() + QStringLiteral("LOG")).removeRecursively());
        qx::setLogFile({});
        main->FormCreate();
        QVERIFY(QDir(programDir() + QStringLiteral("LOG")).exists());
        QCOMPARE(qx::logFile(), programDir() + QStringLiteral("LOG/2024-06-15.log"));
        QCOMPARE(main->GS_PRJ_VERSION, QStringLiteral("2.3.4.5"));
        QCOMPARE(main->status().sp_Version, QStringLiteral("Ver.2.3.4.5"));
    }

    // A delivered Updater replaces the installed QXUpdater or becomes it when none exists; with no
    // delivery the old file stays; in every row no Updater remains afterwards.
    void updaterSwap_data()
    {
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("new over old") << true << true << QByteArray("new");
        QTest::newRow("new, none installed") << true << false << QByteArray("new");
        QTest::newRow("nothing delivered") << false << true << QByteArray("old");
    }
    void updaterSwap()
    {
        QFETCH(bool, delivered);
        QFETCH(bool, installed);
        QFETCH(QByteArray, result);
        const QString dir = programDir();
        if (delivered)
            writeFile(dir + "Updater", "new");
        if (installed)
            writeFile(dir + "QXUpdater", "old");
        main->FormCreate();
        QVERIFY(!QFile::exists(dir + "Updater"));
        QCOMPARE(readFile(dir + "QXUpdater"), result);
    }

    void commandLineLogin()
    {
        // A two-part argument logs in directly: the login window is never shown and nothing
        // terminates.
        startWithArgument(StoreFixture::Store + QLatin1Char(',') + StoreFixture::Password);
        QCOMPARE(fixture->context.session.user.ID, StoreFixture::Store);
        QCOMPARE(fixture->context.session.user.StoreName, QStringLiteral("맛나치킨"));
        QVERIFY(!shell.calls.contains(QStringLiteral("login window")));
        QVERIFY(!shell.calls.contains(QStringLiteral("terminate")));
        // Login arms a 300 ms single-shot timer; tests call tmr_InitializationTimer directly
        // instead of waiting for it.
        QVERIFY(main->tmr_Initialization().isActive());
        QCOMPARE(main->tmr_Initialization().interval(), 300);
        QVERIFY(main->tmr_Initialization().isSingleShot());
        // The login loaded today's operating hours and call counts.
        QCOMPARE(fixture->context.session.user.AgencyOperatingSHour, QStringLiteral("09"));
        QCOMPARE(fixture->context.session.user.CallCount, 100);
        // Templates, settings and the address were set on the way.
        QVERIFY(!fixture->context.templates.slXmlName.isEmpty());
        QCOMPARE(fixture->context.channel.server().IP, QStringLiteral("127.0.0.1"));
        QCOMPARE(fixture->context.channel.server().PORT, QString::number(fixture->live->port()));
    }

    void portIsDrawnFromTheEight()
    {
        // A separate StoreMain keeps the default serverPort; more than one distinct value over 200
        // draws shows the port is drawn, not fixed.
        const StoreMain fresh(shell, fixture->context, player, *web, clockSetter);
        QSet<QString> drawn;
        for (int i = 0; i < 200; ++i)
            drawn << fresh.serverPort();
        QVERIFY(drawn.size() > 1);
        for (const QString &port : drawn)
            QVERIFY2(ServerPorts.contains(port), qPrintable(port));
    }

    // Only exactly two comma-separated parts count as a login; one part, three parts or an empty
    // argument fall back to the window.
    void argumentWithoutTwoPartsShowsTheLoginWindow_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("one part") << StoreFixture::Store;
        QTest::newRow("three parts") << StoreFixture::Store + ",pw01,x";
        QTest::newRow("none") << QString();
    }
    void argumentWithoutTwoPartsShowsTheLoginWindow()
    {
        QFETCH(QString, argument);
        startWithArgument(argument);
        QCOMPARE(shell.calls, (QStringList{"login window", "terminate"}));
        // Tag 99 records the exit from the login window, and no post-login timer is armed.
        QCOMPARE(main->Tag, 99);
        QVERIFY(!main->tmr_Initialization().isActive());
    }

    void loginThroughTheWindow()
    {
        // Logging in from inside showLoginWindow stands in for the user entering credentials; no
        // terminate follows and the timer is armed.
        shell.onLoginWindow = [](qx::LoginController &login) {
            QVERIFY(login.storeOk(StoreFixture::Store, StoreFixture::Password));
        };
        startWithArgument({});
        QCOMPARE(shell.calls, QStringList{"login window"});
        QVERIFY(main->tmr_Initialization().isActive());
    }

    void exitFromTheLoginWindowEndsAtShow()
    {
        main->FormCreate();
        // With Tag already 99, FormShow terminates and nobody is logged in, even with a valid
        // argument.
        main->Tag = 99;
        main->FormShow({QStringLiteral("QX_Shop"), StoreFixture::Store + ",pw01"});
        QCOMPARE(shell.calls, QStringList{"terminate"});
        QVERIFY(fixture->context.session.user.ID.isEmpty());
    }

    void userSettingsAreRead()
    {
        main->FormCreate();
        // Settings written between FormCreate and Proc_Initialization are read into userSet;
        // MuteSound 1 reaches setBoardMute(true) once the post-login step runs.
        fixture->context.settings.writeString(QStringLiteral("User"), QStringLiteral("MuteSound"), QStringLiteral("1"));
        fixture->context.settings.writeString(QStringLiteral("User"), QStringLiteral("Msg2"), QStringLiteral("문 앞에 두세요"));
        main->Proc_Initialization({QStringLiteral("QX_Shop"), StoreFixture::Store + ",pw01"});
        QCOMPARE(fixture->context.userSet.MuteSound, QStringLiteral("1"));
        QCOMPARE(fixture->context.userSet.Msg2, QStringLiteral("문 앞에 두세요"));
        main->tmr_InitializationTimer();
        QVERIFY(shell.muted);
    }

    void postLoginStartUp()
    {
        fixture->web.body = "1";
        startWithArgument(StoreFixture::Store + ",pw01");
        // Clearing the calls leaves only the post-login sequence to compare.
        shell.calls.clear();
        main->tmr_InitializationTimer();

        QVERIFY(!main->tmr_Initialization().isActive());
        // The post-login step runs in exactly this order: start-up load for the logged-in store,
        // child windows, board mute, notice page, board.
        QCOMPARE(shell.calls, (QStringList{"startup load", "child windows", "mute", "notice", "board"}));
        QCOMPARE(shell.loadFor, StoreFixture::Store);
        QVERIFY(!shell.muted);
        // The notice is the storePage Notice address for the fixture's agency01 and store01.
        QCOMPARE(shell.notice.path(), QStringLiteral("/notice_list2.php"));
        QCOMPARE(shell.notice.query(), QStringLiteral("adm_id=agency01&store_id=store01"));

        const StatusPanes &status = main->status();
        QCOMPARE(status.sp_AgencyComName, QStringLiteral("한빛배달대리점 맛나치킨상점"));
        QCOMPARE(status.sp_StoreId, StoreFixture::Store);
        QCOMPARE(status.sp_LimiteDay, QStringLiteral("사용기간:99-12-31"));
        QCOMPARE(main->checks().gauges().lb_CompanyCash.text, QStringLiteral("12,345"));
        QVERIFY(main->checks().gauges().lb_DelayCall.visible);
        // Surcharges are checked at once and every 10 s from now on.
        QVERIFY(main->checks().tmr_OverWork().isActive());
        QVERIFY(main->checks().gauges().lbOverTime.visible);
    }

    void clockIsSetFromTheServer()
    {
        startWithArgument(StoreFixture::Store + ",pw01");
        const QDateTime before = QDateTime::currentDateTimeUtc();
        main->tmr_InitializationTimer();
        QCOMPARE(clockSetter.calls.size(), 1);
        const QDateTime set = clockSetter.calls.first();
        QCOMPARE(set.timeSpec(), Qt::UTC);
        // Seconds come from the program's clock, hour and minute from the
        // server's Korean time less nine hours: the real time in UTC.
        QCOMPARE(set.time().second(), fixture->clock.now().time().second());
        // Two minutes of slack covers the test's own run time, while the hour and minute must
        // still match real UTC.
        const qint64 apart = qAbs(set.secsTo(before));
        QVERIFY2(apart <= 120, qPrintable(set.toString(Qt::ISODate) + " vs " + before.toString(Qt::ISODate)));
    }

    // A device's message outlives the requests of the board's next ticks.
    void deviceMessageStaysUntilTheNextOne()
    {
        startWithArgument(StoreFixture::Store + ",pw01");
        main->tmr_InitializationTimer();
        const QString damaged = QStringLiteral("카드단말기 응답이 손상되어 무시했습니다. 단말기에서 결과를 확인하십시오.");
        main->setStatusMessage(damaged);
        // Three rounds of the board's requests must not overwrite the device message; only the
        // next setStatusMessage replaces it.
        for (int tick = 0; tick < 3; ++tick) {
            QVERIFY(!main->func_sysdate().isEmpty());
            main->checks().func_Callcount(StoreFixture::Store);
        }
        QCOMPARE(main->status().sp_Msg, damaged);
        main->setStatusMessage(QStringLiteral("15,000원이 승인 처리되었습니다."));
        QCOMPARE(main->status().sp_Msg, QStringLiteral("15,000원이 승인 처리되었습니다."));
    }

    void serverTime()
    {
        startWithArgument(StoreFixture::Store + ",pw01");
        // While the live middleware runs the server time is 14 characters in yyyyMMddHHmmss; after
        // it stops, func_sysdate gives an empty string.
        const QString time = main->func_sysdate();
        QCOMPARE(time.size(), 14);
        QVERIFY(QDateTime::fromString(time, QStringLiteral("yyyyMMddHHmmss")).isValid());
        fixture->live->stop();
        QCOMPARE(main->func_sysdate(), QString());
    }

    void unreadableServerTimeLeavesTheClock()
    {
        startWithArgument(StoreFixture::Store + ",pw01");
        // Without a server time the clock setter is never called, yet start-up still reaches the
        // board.
        fixture->live->stop();
        main->tmr_InitializationTimer();
        QVERIFY(clockSetter.calls.isEmpty());
        QVERIFY(shell.calls.contains(QStringLiteral("board")));
    }

    void companyOrderCallHidesWaitingCalls()
    {
        // An agency with COMPANY_ORDER_CALL 1 hides the waiting-call gauge that postLoginStartUp
        // shows.
        QVERIFY(fixture->addAgency({{"COMPANY_ORDER_CALL", "1"}}));
        startWithArgument(StoreFixture::Store + ",pw01");
        main->tmr_InitializationTimer();
        QVERIFY(!main->checks().gauges().lb_DelayCall.visible);
    }

    void pointOfSaleOpensWhenTheStoreSaysSo()
    {
        // A store with POS_MAIN_YN y makes opening the point of sale the last post-login step.
        QVERIFY(fixture->addStore({{"POS_MAIN_YN", "y"}}));
        startWithArgument(StoreFixture::Store + ",pw01");
        main->tmr_InitializationTimer();
        QCOMPARE(shell.calls.last(), QStringLiteral("pos"));
    }

    void shutdown()
    {
        startWithArgument(StoreFixture::Store + ",pw01");
        main->tmr_InitializationTimer();
        // proc_DelayChk with this web answer arms Timer1, so the test can then see FormClose stop
        // it.
        fixture->web.body = "3";
        main->checks().proc_DelayChk();
        QVERIFY(main->checks().Timer1().isActive());
        shell.calls.clear();
        main->FormClose();
        // FormClose closes the point of sale before the child windows and stops the overwork,
        // Timer1 and initialization timers.
        QCOMPARE(shell.calls, (QStringList{"close pos", "close children"}));
        QVERIFY(!main->checks().tmr_OverWork().isActive());
        QVERIFY(!main->checks().Timer1().isActive());
        QVERIFY(!main->tmr_Initialization().isActive());
    }
};

QTEST_GUILESS_MAIN(TestStoreMain)
#include "test_store_main.moc"
