// qx_cid_relay_sim: the caller-ID relay. "serve" runs it; "ring <event>"
// tells the running relay to send a call to every connected store.
#include "cid_relay.h"
#include "ring_control.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {
// The control name carries the TCP port, so relays on different ports get separate control
// channels.
QString controlName(quint16 port)
{
    return QStringLiteral("qx-cid-relay-%1").arg(port);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Caller-ID relay simulator.\n"
                                                    "  serve            run the relay\n"
                                                    "  ring <event>     ring the running relay: \"021234567-01098765432\""));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve or ring"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (5001)."), QStringLiteral("port"),
                                  QStringLiteral("5001"));
    const QCommandLineOption every(QStringLiteral("every"), QStringLiteral("serve: ring every N seconds."),
                                   QStringLiteral("seconds"));
    const QCommandLineOption events(QStringLiteral("events"), QStringLiteral("serve: events rung in turn, comma-separated."),
                                    QStringLiteral("list"));
    parser.addOptions({port, every, events});
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Text that is not a number gives port 0, which listen() takes as any free port.
    const quint16 tcpPort = quint16(parser.value(port).toUInt());
    QTextStream out(stdout);

    // "ring" starts no relay. It only hands the event to a running one and fails when the event is
    // missing or no relay answers under that port's name.
    if (args.value(0) == QLatin1String("ring")) {
        if (args.size() < 2 || !qx::tools::ringRunning(controlName(tcpPort), args[1])) {
            std::fputs("qx_cid_relay_sim: no event, or no relay running on that port\n", stderr);
            return 1;
        }
        return 0;
    }
    // Any command other than ring or serve shows the help and exits with 1.
    if (args.value(0) != QLatin1String("serve"))
        parser.showHelp(1);

    qx::tools::CallerIdRelay relay;
    if (!relay.listen(tcpPort)) {
        std::fprintf(stderr, "qx_cid_relay_sim: cannot listen on port %u\n", unsigned(tcpPort));
        return 1;
    }
    qx::tools::RingControl control;
    // The control name uses the port actually bound, so with --port 0 a ring client must name the
    // port printed below.
    control.listen(controlName(relay.port()));
    // Each ring, by hand or by timer, reports how many stores received it.
    const auto ring = [&](const QString &event) {
        out << "ring " << event << " -> " << relay.ring(event) << " store(s)" << Qt::endl;
    };
    QObject::connect(&control, &qx::tools::RingControl::ring, ring);
    QObject::connect(&relay, &qx::tools::CallerIdRelay::storeConnected, [&] { out << "store connected" << Qt::endl; });
    QTimer ringer;
    const QStringList list = parser.value(events).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Automatic ringing needs both --every and a non-empty --events list; "a,,b" yields just a and
    // b because empty items are skipped.
    if (parser.isSet(every) && !list.isEmpty()) {
        int next = 0;
        QObject::connect(&ringer, &QTimer::timeout, [&] { ring(list.at(next++ % list.size())); });
        // The interval is given in seconds, so --every 5 starts a 5000 ms timer.
        ringer.start(parser.value(every).toInt() * 1000);
    }
    out << "relay on port " << relay.port() << Qt::endl;
    return QCoreApplication::exec();
}
