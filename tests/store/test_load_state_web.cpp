// The agency load state as the real management web server serves it.
#include "live_web_server.h"
#include "store_seams.h"

#include "store/business_checks.h"

#include "core/program_context.h"
#include "store/management_pages.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;
using namespace qx::store;

// Runs the load-state check against the real management web server. No middleware is involved, so
// only the load-state side of BusinessChecks is exercised.
class TestLoadStateWeb : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveWebServer> web;
    QTemporaryDir programDir;
    std::unique_ptr<ProgramContext> context;

    // Reads the base from the deployment settings each time, so it follows the port init() writes.
    QString webBase() const { return managementServerBase(DeploymentSettings::load(context->settings)); }

private slots:
    // The paths are prepared before the context is built over them. The live server's port is
    // written into the settings before any check is built. The agency id is set by hand because
    // nothing logs in here.
    void init()
    {
        QX_START_LIVE_WEB_SERVER(web);
        const ProgramPaths paths = programPaths(programDir.path(), QDate::currentDate());
        preparePaths(paths);
        context = std::make_unique<ProgramContext>(paths);
        context->settings.writeString(QStringLiteral("Web"), QStringLiteral("Port"), QString::number(web->port()));
        context->session.user.AgencyID = QStringLiteral("admin01"); // an agency of the demo data
    }
    void cleanup()
    {
        context.reset();
        web.reset();
    }

    // Each state is set through the server's own form and read back by the check. Sounds play only
    // on a change: "1" plays nothing, the first "3" plays 6, the second "3" nothing, and "2" plays
    // 7.
    void stateSetByTheAgencyReachesTheStore()
    {
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, context->userSet);
        NetworkWebPoster poster(context->session.token);
        BusinessChecks checks(context->session.user, context->requests, sounds, poster, webBase());
        // Only the load state: the waiting-call count needs the middleware.
        checks.gauges().lb_DelayCall.visible = false;

        for (const char *state : {"1", "3", "3", "2"}) {
            const auto answer = web->post("/_delaychk.php", std::string("delayType=") + state + "&adm_id=admin01");
            QCOMPARE(answer.status, 200);
            checks.proc_DelayChk();
            QCOMPARE(checks.gStr_DelayCheck, QString::fromLatin1(state));
        }
        QCOMPARE(checks.gauges().lbDelayStatus.text, QStringLiteral("지연"));
        QCoreApplication::processEvents();
        QCOMPARE(player.played, (QList<int>{6, 7}));
    }

    // The agency id is changed after the checks were built. An agency the server knows nothing
    // about is read as smooth.
    void unknownAgencyReadsAsSmooth()
    {
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, context->userSet);
        NetworkWebPoster poster(context->session.token);
        BusinessChecks checks(context->session.user, context->requests, sounds, poster, webBase());
        checks.gauges().lb_DelayCall.visible = false;
        context->session.user.AgencyID = QStringLiteral("no-such-agency");
        checks.proc_DelayChk();
        QCOMPARE(checks.gauges().lbDelayStatus.text, QStringLiteral("원활"));
    }
};

QTEST_GUILESS_MAIN(TestLoadStateWeb)
#include "test_load_state_web.moc"
