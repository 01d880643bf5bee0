// QX_Shop, the store counter program.
#include "store/system_clock_setter.h"
#include "store/ui/main_window.h"
#include "store/ui/qt_sound_player.h"
#include "store/web_poster.h"

#include "core/message_box.h"
#include "core/paths.h"
#include "core/request_channel.h"
#include "core/settings.h"
#include "core/ui/korean_dialogs.h"
#include "core/ui/message_box_presenter.h"

#include <QApplication>
#include <QFont>
#include <QLoggingCategory>
#include <QScreen>

#include <memory>

namespace {

// "[Clock] SetFromServer=0" keeps the host clock as it is (shared machines,
// the demo); by default the program sets it from the server at start.
std::unique_ptr<qx::store::SystemClockSetter> clockSetter()
{
    qx::IniFile settings(qx::programDirectory() + QStringLiteral("QX_env.ini"));
    if (settings.readString(QStringLiteral("Clock"), QStringLiteral("SetFromServer"), QStringLiteral("1"))
        == QLatin1String("0"))
        return std::make_unique<qx::store::NoClockSetter>();
    return std::make_unique<qx::store::PosixClockSetter>();
}

} // namespace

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

    qx::store::QtSoundPlayer player;
    qx::store::NetworkWebPoster web;
    const auto setter = clockSetter();
    int result = 0;
    {
        qx::store::Tfrm_Main frm_Main(player, web, *setter);
        frm_Main.controller().FormCreate(qx::programDirectory());
        const QRect screen = frm_Main.screen()->availableGeometry();
        if (screen.width() > qx::store::Tfrm_Main::MaximiseAboveWidth) {
            // Also fills the screen where no window manager maximises.
            frm_Main.setGeometry(screen);
            frm_Main.showMaximized();
        } else
            frm_Main.show();
        frm_Main.controller().FormShow(QApplication::arguments());
        result = QApplication::exec();
    }
    qx::dm = nullptr;
    qx::setMessagePresenter(nullptr);
    return result;
}
