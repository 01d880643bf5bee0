// QX_ADM: the agency dispatch program.
#include "agency/agency_main.h"
#include "agency/ui/main_window.h"
#include "core/freed_memory.h"
#include "core/program_context.h"
#include "core/sound_player.h"
#include "core/start_sequence.h"
#include "core/statements/agency_statements.h"
#include "core/system_clock_setter.h"
#include "core/ui/korean_dialogs.h"
#include "core/ui/login_window.h"
#include "core/ui/main_window_placement.h"
#include "core/ui/message_box_presenter.h"
#include "core/ui/notice_boxes.h"
#include "core/ui/qt_sound_player.h"
#include "core/web_poster.h"
#include "orderdesk/ui/session_header.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QLoggingCategory>
#include <QRandomGenerator>

namespace {
// Ties the shared start sequence to the agency program: its program kind, its installed updater
// name, the way it picks a server port and the AgencyLogin statement used to log in again.
qx::StartHooks agencyStart()
{
    qx::StartHooks hooks;
    hooks.program = qx::Program::Agency;
    hooks.installedUpdater = QStringLiteral("QXADMUpdater");
    // The port is picked from the global random generator only when the start sequence calls this
    // lambda.
    hooks.serverPort = [] { return qx::pickServerPort(*QRandomGenerator::global()); };
    hooks.renewalLogin = &qx::statements::AgencyLogin;
    return hooks;
}
} // namespace

int main(int argc, char *argv[])
{
    qx::keepFreedAnswerMemory();
    QApplication app(argc, argv);
    // Turns off the Qt WebEngine context info messages.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication::setApplicationName(QStringLiteral("QX"));
    QApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK KR"), 9));
    qx::installKoreanDialogTexts(app);
    // The presenter lives on main's stack. It is unset at the end, after the inner block has
    // ended, so messages shown while the main window and AgencyMain are torn down still reach it.
    qx::QMessageBoxPresenter presenter;
    qx::setMessagePresenter(&presenter);

    // Program paths are built from the program's directory and today's date.
    qx::ProgramContext context(qx::programPaths(qx::programDirectory(), QDate::currentDate()));
    qx::StartSequence start(context, agencyStart());
    QObject::connect(&start, &qx::StartSequence::notice, &qx::presentNotice);
    start.prepareFiles();
    // A refused or ending session logs in again by itself; only when that
    // fails is the dispatcher asked, with the agency's ID filled in.
    if (!start.logIn(QApplication::arguments(), [](qx::LoginController &login) { qx::showLoginWindow(login); },
                     [&context](qx::LoginController &login) { return qx::logInAgain(login, context.session.user.ID); }))
        return 0;

    // Everything from here on uses the logged-in session, such as its token and user.
    qx::QtSoundPlayer player;
    qx::ProgramSounds sounds(player, context.userSet);
    qx::NetworkWebPoster web(context.session.token);
    const auto clockSetter = qx::configuredClockSetter(context.settings);
    const qx::DeploymentSettings deployment = qx::DeploymentSettings::load(context.settings);
    // The session token exists only after login, so it is sent to the configured web host here.
    qx::orderdesk::sendSessionTokenTo(deployment.webHost, deployment.webPort, context.session.token);
    int result = 0;
    {
        qx::BoxConfirmer confirmer;
        qx::agency::AgencyMain agencyMain(qx::agency::AgencySession::fromUser(context.session.user), context.requests,
                                          web, *clockSetter, sounds, deployment, confirmer);
        qx::agency::Tfrm_Main frm_Main(agencyMain, context);
        qx::showMainWindow(frm_Main);
        // Initialization runs after the main window is shown and before the event loop starts.
        agencyMain.Proc_Initialization();
        result = QApplication::exec();
    }
    qx::setMessagePresenter(nullptr);
    return result;
}
