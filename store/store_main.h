#pragma once
#include "business_checks.h"
#include "core/sound_player.h"

#include "core/login.h"
#include "core/program_context.h"
#include "core/request_channel.h"
#include "core/start_sequence.h"

#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace qx {
class SystemClockSetter;
class WebPoster;
} // namespace qx

namespace qx::store {

// What the start sequence asks of the windows around the main window. The
// window implements it; tests record the calls.
class StoreShell {
public:
    virtual ~StoreShell() = default;
    // The modal login window over `login` (which logs in on OK).
    virtual void showLoginWindow(LoginController &login) = 0;
    // The login window again when the session could not renew itself, with
    // the session's ID filled in; true when the person logged in.
    virtual bool logInAgain(LoginController &login, const QString &loginId) = 0;
    // The modal start-up load window ("초기화") running `job`.
    virtual void runStartupLoad(const StartupLoadJob &job) = 0;
    // The delivery-app order window, then the order board.
    virtual void createChildWindows() = 0;
    // The order board's mute check box.
    virtual void setBoardMute(bool muted) = 0;
    // The main window's own browser on the notice page, its panel hidden.
    virtual void showNotice(const QUrl &url) = 0;
    virtual void showBoard() = 0;
    virtual void openPos() = 0;
    // Shutdown: the point of sale, then the board and the order window.
    virtual void closePos() = 0;
    virtual void closeChildWindows() = 0;
    // Ends the program (no login, or the user chose exit).
    virtual void terminate() = 0;
};

// The status bar panes of the main window.
struct StatusPanes {
    QString sp_AgencyComName;
    QString sp_LimiteDay;
    QString sp_Msg;
    QString sp_StoreId;
    QString sp_Version;
};

// The store main window's controller: its start-up sequence after the
// program entry, the post-login start-up, shutdown, the sound player of every
// screen and the business checks with their gauges. It tells its own
// notices and those of the start (login included) and of the checks.
class StoreMain : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int InitializationDelayMs = 300;
    static inline const QString InstalledUpdaterFile = QStringLiteral("QXUpdater");

    StoreMain(StoreShell &shell, ProgramContext &context, SoundPlayer &player, WebPoster &web,
              SystemClockSetter &clockSetter, QObject *parent = nullptr);
    ~StoreMain() override;

    // Window creation: log directory and file, a delivered updater, version.
    void FormCreate();
    // Window shown: ends the program after an exit from the login window,
    // else runs the start-up with the program's command line.
    void FormShow(const QStringList &arguments);
    // The shared start sequence from the templates to the login.
    void Proc_Initialization(const QStringList &arguments);
    // The post-login start-up, run once by tmr_Initialization.
    void tmr_InitializationTimer();
    // The database server's time as 14 digits; empty on failure.
    QString func_sysdate();
    void FormClose();
    void proc_Close();

    void proc_playsound(int iIdx) { m_sounds.proc_playsound(iIdx); }

    // The middleware port of this start, one of the eight drawn at random
    // (every middleware listens on all eight).
    std::function<QString()> serverPort = [] { return pickServerPort(*QRandomGenerator::global()); };

    // Tag 99: the login window was left with exit.
    int Tag = 0;
    QString GS_PRJ_VERSION;

    QTimer &tmr_Initialization() { return m_initializationTimer; }
    BusinessChecks &checks() { return m_checks; }
    ProgramSounds &sounds() { return m_sounds; }
    LoginController &login() { return m_start.login(); }
    ProgramContext &context() const { return m_context; }
    const StatusPanes &status() const { return m_status; }
    void setStatusMessage(const QString &text);
    // The status bar clock, "mm-dd hh:nn:ss".
    static QString clockText();

signals:
    void statusChanged();

private:
    void emptyGauges();
    void showSessionStatus();
    void alignSystemClock();

    StartHooks startHooks();

    StoreShell &m_shell;
    ProgramContext &m_context;
    SystemClockSetter &m_clockSetter;
    ProgramSounds m_sounds;
    BusinessChecks m_checks;
    StartSequence m_start;
    StatusPanes m_status;
    QTimer m_initializationTimer;
};

} // namespace qx::store
