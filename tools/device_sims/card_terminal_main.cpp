// qx_card_terminal_sim: a card terminal with its printer on a pseudo-terminal.
#include "card_terminal.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Receipts are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Card terminal simulator: answers sale and cancel requests on a "
                                                    "pseudo-terminal and renders what it prints."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Also name the port by this path."),
                                  QStringLiteral("path"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Answer after this many ms (1500)."),
                                   QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption refuse(QStringLiteral("refuse-above"), QStringLiteral("Refuse sales above this amount."),
                                    QStringLiteral("won"), QStringLiteral("-1"));
    const QCommandLineOption prints(QStringLiteral("print-dir"), QStringLiteral("Write receipts (text, PNG) here."),
                                    QStringLiteral("dir"));
    parser.addOptions({link, delay, refuse, prints});
    parser.process(app);

    // Options are filled in struct order: delay, refuse-above, print folder. A delay that is not a
    // number becomes 0 ms.
    qx::tools::CardTerminalSimulator terminal(
        {parser.value(delay).toInt(), parser.value(refuse).toLongLong(), parser.value(prints)});
    // Both failures end the run before the port path is printed, so no caller reads a path that
    // does not work.
    if (!terminal.pty().isValid()) {
        std::fputs("qx_card_terminal_sim: no pseudo-terminal\n", stderr);
        return 1;
    }
    if (parser.isSet(link) && !terminal.pty().linkAs(parser.value(link))) {
        std::fputs("qx_card_terminal_sim: cannot create the link\n", stderr);
        return 1;
    }
    QTextStream out(stdout);
    // The first output line is the slave device path, for whatever is started next to open as the
    // terminal's port.
    out << terminal.pty().slavePath() << Qt::endl;
    // The output stream lives until exec() returns, so capturing it by reference holds for the
    // whole run.
    QObject::connect(&terminal, &qx::tools::CardTerminalSimulator::requestReceived, [&out](const QByteArray &body, bool ok) {
        out << (ok ? "request " : "request with a bad BCC, ignored ") << body.toHex(' ') << Qt::endl;
    });
    // Each rendered document is reported by the path of its PNG.
    QObject::connect(&terminal.printer(), &qx::tools::PrintSink::printed,
                     [&out](const qx::pos::PrintedDocument &, const QString &png) { out << "printed " << png << Qt::endl; });
    return QGuiApplication::exec();
}
