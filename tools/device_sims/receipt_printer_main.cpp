// qx_receipt_printer_sim: a receipt (or kitchen) printer on a pseudo-terminal.
#include "print_sink.h"
#include "pty_pair.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Without a display, the offscreen platform lets the GUI application start. A platform the
    // caller set explicitly is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Receipt printer simulator: turns ESC/POS bytes into text and PNG."));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Also name the port by this path."),
                                  QStringLiteral("path"));
    const QCommandLineOption prints(QStringLiteral("print-dir"), QStringLiteral("Write documents here (.)."),
                                    QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption prefix(QStringLiteral("prefix"), QStringLiteral("File name prefix (print)."),
                                    QStringLiteral("name"), QStringLiteral("print"));
    parser.addOptions({link, prints, prefix});
    parser.process(app);

    qx::tools::PtyPair pty;
    qx::tools::PrintSink sink(parser.value(prints), parser.value(prefix));
    // A requested link that cannot be made is handled like a missing pseudo-terminal, and the
    // program exits with code 1.
    if (!pty.isValid() || (parser.isSet(link) && !pty.linkAs(parser.value(link)))) {
        std::fputs("qx_receipt_printer_sim: no pseudo-terminal or link\n", stderr);
        return 1;
    }
    QObject::connect(&pty, &qx::tools::PtyPair::received, &sink, &qx::tools::PrintSink::feed);
    QTextStream out(stdout);
    // The port path is the first line on stdout, printed before any "printed" line, so a caller
    // can read it straight away.
    out << pty.slavePath() << Qt::endl;
    QObject::connect(&sink, &qx::tools::PrintSink::printed,
                     [&out](const qx::pos::PrintedDocument &, const QString &png) { out << "printed " << png << Qt::endl; });
    return QGuiApplication::exec();
}
