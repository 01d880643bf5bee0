// qx_rider_sim: the riders' application for the demo. Connects to the
// middleware like any client, answers forced assignments and moves orders on.
//   qx_rider_sim [--host H] [--port P] [--dwell S] [--interval-ms MS]
//                [--take-unassigned] [--agency ID] [--login ID,PASSWORD] [--once]
//                [--shift-every N]
#include "core/program_context.h"
#include "core/statements/riders_service_statements.h"
#include "rider_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Riders' application stand-in for the demo."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Middleware host."), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Middleware port."), QStringLiteral("port"), QStringLiteral("19991"));
    const QCommandLineOption dwell(QStringLiteral("dwell"), QStringLiteral("Seconds an order stays in a state."), QStringLiteral("seconds"), QStringLiteral("20"));
    const QCommandLineOption interval(QStringLiteral("interval-ms"), QStringLiteral("Pause between passes."), QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption takeUnassigned(QStringLiteral("take-unassigned"), QStringLiteral("Take accepted orders nobody assigned."));
    const QCommandLineOption agency(QStringLiteral("agency"), QStringLiteral("Only this agency's orders."), QStringLiteral("id"));
    const QCommandLineOption once(QStringLiteral("once"), QStringLiteral("One pass, then exit."));
    const QCommandLineOption login(QStringLiteral("login"),
                                   QStringLiteral("The riders' service account (ID,password) the middleware asks for."),
                                   QStringLiteral("id,password"));
    const QCommandLineOption shiftEvery(QStringLiteral("shift-every"),
                                        QStringLiteral("Every N passes one rider clocks in or out (0: never)."),
                                        QStringLiteral("passes"), QStringLiteral("0"));
    parser.addOptions({host, port, dwell, interval, takeUnassigned, agency, login, once, shiftEvery});
    parser.process(app);

    qx::ProgramContext context(qx::programPaths(qx::programDirectory(), QDate::currentDate()));
    qx::preparePaths(context.paths);
    // The templates beside this program, wherever QX_HOME points.
    context.templates = qx::readTemplates(QCoreApplication::applicationDirPath() + QStringLiteral("/dr.dt"));
    context.channel.setServer(parser.value(host), parser.value(port));
    // Not reachable yet is fine: each pass reconnects through the channel's own rules.
    if (!context.channel.SockConnect(qx::TIMEOUT_CONNECT_MS))
        QTextStream(stderr) << "rider_sim: middleware not reachable yet\n";
    qx::TUSER_INFO &user = context.session.user;
    // With --login, presetLoginFromArgument fills user.ID and user.PW, and the riders' service
    // login follows. If either step fails, the program exits with code 1. Without --login, no
    // login happens here.
    if (parser.isSet(login)
        && !(qx::presetLoginFromArgument(parser.value(login), user)
             && qx::tools::logInAsRidersService(context.requests, context.session, user.ID, user.PW))) {
        QTextStream(stderr) << "qx_rider_sim: the riders' service login failed" << Qt::endl;
        return 1;
    }
    // Nobody to ask: the service renews its session by itself or goes on refused.
    context.requests.setRenewal({&qx::statements::RidersServiceLogin, {}});

    qx::tools::RiderSimulator riders(context.requests);
    // A value that is not a number turns into 0: dwell 0 moves orders on every pass, and
    // shift-every 0 never changes a shift.
    riders.dwellSeconds = parser.value(dwell).toInt();
    riders.takeUnassigned = parser.isSet(takeUnassigned);
    riders.agencyId = parser.value(agency);
    riders.shiftEveryPasses = parser.value(shiftEvery).toInt();
    QTextStream out(stdout);
    // The lambda captures by reference and so shares riders and out with the timer. A line is
    // printed only when something was answered, taken, moved or clocked; riders that merely moved
    // position print nothing.
    auto pass = [&] {
        const qx::tools::RiderStep step = riders.step();
        if (step.assignmentsAnswered + step.assigned + step.moved + step.clockChanges > 0)
            out << "answered " << step.assignmentsAnswered << ", took " << step.assigned << ", moved " << step.moved
                << ", riders on the way " << step.positioned << ", clocked " << step.clockChanges << Qt::endl;
    };
    // One pass, then exit code 0 whatever the pass achieved; the event loop never runs.
    if (parser.isSet(once)) {
        pass();
        return 0;
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, pass);
    // The first pass comes one interval after start, not at once. An unreadable interval becomes
    // 0, and the timer then fires whenever the event loop is idle.
    timer.start(parser.value(interval).toInt());
    return app.exec();
}
