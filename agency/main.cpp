// QX_ADM: the agency dispatch program.
#include "agency/agency_main.h"
#include "agency/startup.h"
#include "agency/ui/main_window.h"
#include "core/freed_memory.h"
#include "core/login.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/requests.h"
#include "core/session.h"
#include "core/sound_player.h"
#include "core/statements/agency_statements.h"
#include "core/system_clock_setter.h"
#include "core/ui/login_window.h"
#include "core/ui/korean_dialogs.h"
#include "core/ui/message_box_presenter.h"
#include "core/ui/notice_boxes.h"
#include "core/ui/qt_sound_player.h"
#include "core/web_poster.h"
#include "orderdesk/ui/session_header.h"

#include <QApplication>
#include <QFont>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScreen>

namespace {
constexpr int WideScreen = 1030;
const QString InstalledUpdater = QStringLiteral("QXADMUpdater");
} // namespace

int main(int argc, char *argv[])
{
    qx::keepFreedAnswerMemory();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication::setApplicationName(QStringLiteral("QX"));
    QApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK KR"), 9));
    qx::installKoreanDialogTexts(app);
    qx::initPaths();
    qx::QMessageBoxPresenter presenter;
    qx::setMessagePresenter(&presenter);
    qx::Tdm dataModule;
    qx::dm = &dataModule;

    qx::agencyFormCreate(QApplication::arguments());
    qx::swapDeliveredUpdater(qx::EXECDIRECTORY, InstalledUpdater);
    qx::agencyPrepareLogin(*QRandomGenerator::global());
    qx::LoginController login(qx::Program::Agency, {}, qx::GS_EnvFile, qx::programLogin());
    if (!qx::loginAtStartup(login, nullptr))
        return 0;
    // A refused or ending session logs in again by itself; only when that
    // fails is the dispatcher asked, with the agency's ID filled in.
    qx::programRequests().setRenewal(
        {&qx::statements::AgencyLogin, [&login] { return qx::logInAgain(login, qx::GT_USERIF.ID); }});

    qx::QtSoundPlayer player;
    qx::ProgramSounds sounds(player, qx::GT_USERSET);
    qx::NetworkWebPoster web;
    const auto clockSetter = qx::configuredClockSetter(qx::GS_EnvFile);
    const qx::DeploymentSettings deployment = qx::DeploymentSettings::load();
    qx::orderdesk::sendSessionTokenTo(deployment.webHost, deployment.webPort);
    int result = 0;
    {
        qx::BoxConfirmer confirmer;
        qx::agency::AgencyMain agencyMain(qx::agency::AgencySession::fromUser(qx::GT_USERIF), qx::programRequests(),
                                          web, *clockSetter, sounds, deployment, confirmer);
        qx::agency::Tfrm_Main frm_Main(agencyMain);
        const QRect screen = frm_Main.screen()->availableGeometry();
        if (screen.width() > WideScreen) {
            frm_Main.setGeometry(screen);
            frm_Main.showMaximized();
        } else {
            frm_Main.show();
        }
        agencyMain.Proc_Initialization();
        result = QApplication::exec();
    }
    qx::dm = nullptr;
    qx::setMessagePresenter(nullptr);
    return result;
}
