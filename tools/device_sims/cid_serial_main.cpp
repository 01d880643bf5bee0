// qx_cid_serial_sim: the serial caller-ID unit on a pseudo-terminal. "serve"
// runs it; "ring <number>" tells the running unit to send a call.
#include "pty_pair.h"
#include "ring_control.h"

#include "pos/devices/packet_framer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serial caller-ID unit simulator.\n"
                                                    "  serve            run the unit\n"
                                                    "  ring <event>     ring the running unit"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve or ring"));
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("serve: also name the port by this path."),
                                  QStringLiteral("path"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Control name (qx-cid-serial)."),
                                  QStringLiteral("name"), QStringLiteral("qx-cid-serial"));
    parser.addOptions({link, name});
    parser.process(app);
    const QStringList args = parser.positionalArguments();

    // "ring" reaches the serving unit through its control name (qx-cid-serial unless --name is
    // given). It exits with 1 when there is no event or no unit listens under that name.
    if (args.value(0) == QLatin1String("ring")) {
        if (args.size() < 2 || !qx::tools::ringRunning(parser.value(name), args[1])) {
            std::fputs("qx_cid_serial_sim: no event, or no unit running under that name\n", stderr);
            return 1;
        }
        return 0;
    }
    // Any command other than ring or serve shows the help and exits with 1.
    if (args.value(0) != QLatin1String("serve"))
        parser.showHelp(1);

    qx::tools::PtyPair pty;
    // A missing pseudo-terminal and a failed link both end the run before any path is printed.
    if (!pty.isValid() || (parser.isSet(link) && !pty.linkAs(parser.value(link)))) {
        std::fputs("qx_cid_serial_sim: no pseudo-terminal or link\n", stderr);
        return 1;
    }
    qx::tools::RingControl control;
    // The unit listens under the same name that a later "ring" call looks up.
    control.listen(parser.value(name));
    QTextStream out(stdout);
    QObject::connect(&control, &qx::tools::RingControl::ring, [&](const QString &event) {
        // A call goes out as STX, the event in Latin-1, then ETX, with no check byte. Ringing
        // 01098765432 writes STX "01098765432" ETX.
        pty.write(QByteArray(1, qx::pos::STX) + event.toLatin1() + qx::pos::ETX);
        out << "ring " << event << Qt::endl;
    });
    // The slave path is printed for the program under test to open as its caller-ID port.
    out << pty.slavePath() << Qt::endl;
    return QCoreApplication::exec();
}
