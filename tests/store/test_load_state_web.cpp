// The agency load state as the real management web server serves it.
#include "live_web_server.h"
#include "store_seams.h"
#include "run_log.h"

#include "store/business_checks.h"

#include "core/paths.h"
#include "core/session.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;
using namespace qx::store;

class TestLoadStateWeb : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveWebServer> web;
    QTemporaryDir programDir;

private slots:
    void init()
    {
        QX_START_LIVE_WEB_SERVER(web);
        logInto(programDir.path());
        qx::GS_EnvFile.writeString(QStringLiteral("Web"), QStringLiteral("Port"), QString::number(web->port()));
        qx::resetSession();
        qx::GT_USERSET = {};
        qx::GT_USERIF.AgencyID = QStringLiteral("admin01"); // an agency of the demo data
    }
    void cleanup() { web.reset(); }

    void stateSetByTheAgencyReachesTheStore()
    {
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, qx::GT_USERSET);
        NetworkWebPoster poster;
        BusinessChecks checks(qx::GT_USERIF, qx::programRequests(), sounds, poster);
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

    void unknownAgencyReadsAsSmooth()
    {
        RecordingSoundPlayer player;
        ProgramSounds sounds(player, qx::GT_USERSET);
        NetworkWebPoster poster;
        BusinessChecks checks(qx::GT_USERIF, qx::programRequests(), sounds, poster);
        checks.gauges().lb_DelayCall.visible = false;
        qx::GT_USERIF.AgencyID = QStringLiteral("no-such-agency");
        checks.proc_DelayChk();
        QCOMPARE(checks.gauges().lbDelayStatus.text, QStringLiteral("원활"));
    }
};

QTEST_GUILESS_MAIN(TestLoadStateWeb)
#include "test_load_state_web.moc"
