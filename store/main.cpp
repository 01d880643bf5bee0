// QX_Shop, the store counter program.
#include "core/program_context.h"
#include "core/system_clock_setter.h"
#include "core/ui/korean_dialogs.h"
#include "core/ui/main_window_placement.h"
#include "core/ui/message_box_presenter.h"
#include "core/ui/qt_sound_player.h"
#include "core/web_poster.h"
#include "orderdesk/ui/session_header.h"
#include "pos/pos_database.h"
#include "store/ui/main_window.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QLoggingCategory>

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

    qx::ProgramContext context(qx::programPaths(qx::programDirectory(), QDate::currentDate()));
    qx::QtSoundPlayer player;
    qx::NetworkWebPoster web(context.session.token);
    const auto clockSetter = qx::configuredClockSetter(context.settings);
    const qx::DeploymentSettings deployment = qx::DeploymentSettings::load(context.settings);
    qx::orderdesk::sendSessionTokenTo(deployment.webHost, deployment.webPort, context.session.token);
    int result = 0;
    {
        // The start sequence runs from the window: its files now, the login
        // once the window shows (the login window stands over it).
        qx::store::Tfrm_Main frm_Main(context, player, web, *clockSetter);
        frm_Main.controller().FormCreate();
        // The point of sale's own database; it connects at its first statement.
        qx::pos::TmsDB msDB(qx::pos::PosDatabaseSettings::load(context.settings));
        frm_Main.setPosDatabase(&msDB);
        qx::showMainWindow(frm_Main);
        frm_Main.controller().FormShow(QApplication::arguments());
        result = QApplication::exec();
    }
    qx::setMessagePresenter(nullptr);
    return result;
}
