// QX_ADM: the agency dispatch program.
#include "agency/startup.h"
#include "agency/ui/main_frame.h"
#include "core/login.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/ui/initialization_window.h"
#include "core/ui/login_window.h"
#include "core/ui/message_box_presenter.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int WideScreen = 1030;
constexpr int StartupLoadDelayMs = 300;
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QX"));
    qx::initPaths();
    qx::QMessageBoxPresenter presenter;
    qx::setMessagePresenter(&presenter);
    qx::dm = new qx::Tdm(&app);

    qx::Tfrm_Main frm_Main;
    qx::agencyFormCreate(QApplication::arguments());
    if (QApplication::primaryScreen()->size().width() > WideScreen)
        frm_Main.showMaximized();
    else
        frm_Main.show();

    qx::agencyPrepareLogin(*QRandomGenerator::global());
    qx::LoginController controller(qx::Program::Agency,
                                   {{}, [&frm_Main](const QString &text) { frm_Main.showLoginName(text); }});
    if (!qx::loginAtStartup(controller, &frm_Main))
        return 0;

    QTimer::singleShot(StartupLoadDelayMs, &frm_Main, [&frm_Main] {
        qx::runStartupLoad(qx::Program::Agency, {}, &frm_Main);
        frm_Main.showSession();
    });
    return app.exec();
}
