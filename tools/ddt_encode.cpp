// Usage: qx_ddt_encode <output dr.dt> <template.xml>...
// Line 1 holds the template names (file base names) and one spare name, since
// the loader gives the last listed name no template; each further line holds
// one template. Every character is written as two letters A-P, low nibble first.
#include "core/envelopes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

bool encodeLine(const QString &text, QByteArray &out)
{
    const bool eightBit = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (eightBit)
        out += qx::en_code(text).toLatin1() + '\n';
    return eightBit;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qx_ddt_encode <output> <template.xml>...\n");
        return 2;
    }
    QStringList names;
    QStringList texts;
    for (const QString &path : args.mid(1)) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        names << QFileInfo(path).completeBaseName();
        texts << QString::fromUtf8(in.readAll());
    }
    names << QStringLiteral("SPARE");

    QByteArray encoded;
    bool ok = encodeLine(names.join(QLatin1Char(',')), encoded);
    for (int i = 0; ok && i < texts.size(); ++i)
        ok = encodeLine(texts[i], encoded);
    if (!ok) {
        std::fprintf(stderr, "templates must hold 8-bit characters only\n");
        return 1;
    }
    QFile out(args.first());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(encoded) != encoded.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.first()));
        return 1;
    }
    return 0;
}
