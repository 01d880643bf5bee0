// QX_Shop, the store counter program.
#include "core/system_clock_setter.h"
#include "store/ui/main_window.h"
#include "core/ui/qt_sound_player.h"
#include "core/web_poster.h"
#include "pos/pos_database.h"
#include "orderdesk/ui/session_header.h"

#include "core/message_box.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/requests.h"
#include "core/statements/store_statements.h"
#include "core/ui/login_window.h"
#include "core/settings.h"
#include "core/ui/korean_dialogs.h"
#include "core/ui/message_box_presenter.h"

#include <QApplication>
#include <QFont>
#include <QLoggingCategory>
#include <QScreen>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The browser engine's start-up report is noise at a store's counter.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication::setApplicationName(QStringLiteral("QX_Shop"));
    QApplication::setApplicationDisplayName(QStringLiteral("QX"));
    QApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK KR"), 10));
    qx::installKoreanDialogTexts(app);

    qx::QMessageBoxPresenter presenter;
    qx::setMessagePresenter(&presenter);

    qx::Tdm dataModule;
    qx::dm = &dataModule;

    qx::QtSoundPlayer player;
    qx::NetworkWebPoster web;
    const auto setter = qx::configuredClockSetter(qx::IniFile(qx::programDirectory() + QStringLiteral("QX_env.ini")));
    int result = 0;
    {
        qx::store::Tfrm_Main frm_Main(qx::store::storeProgramState(), player, web, *setter);
        frm_Main.controller().FormCreate(qx::programDirectory());
        // The point of sale's own database; it connects at its first statement.
        qx::pos::TmsDB msDB(qx::pos::PosDatabaseSettings::load());
        frm_Main.setPosDatabase(&msDB);
        const qx::DeploymentSettings deployment = qx::DeploymentSettings::load();
        qx::orderdesk::sendSessionTokenTo(deployment.webHost, deployment.webPort);
        const QRect screen = frm_Main.screen()->availableGeometry();
        if (screen.width() > qx::store::Tfrm_Main::MaximiseAboveWidth) {
            // Also fills the screen where no window manager maximises.
            frm_Main.setGeometry(screen);
            frm_Main.showMaximized();
        } else
            frm_Main.show();
        // A refused or ending session logs in again by itself; only when that
        // fails is the clerk asked, with the store's ID filled in.
        qx::programRequests().setRenewal({&qx::statements::StoreLogin, [&frm_Main] {
            qx::store::StoreMain &main = frm_Main.controller();
            return qx::logInAgain(main.login(), main.state().session.user.ID, &frm_Main);
        }});
        frm_Main.controller().FormShow(QApplication::arguments());
        result = QApplication::exec();
    }
    qx::dm = nullptr;
    qx::setMessagePresenter(nullptr);
    return result;
}
