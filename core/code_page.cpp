#include "core/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qx {

namespace {
// Unified Hangul Code through ICU, as the Korean Windows code page.
QStringEncoder &codePageEncoder()
{
    static QStringEncoder encoder("windows-949", QStringConverter::Flag::Stateless);
    return encoder;
}
} // namespace

QByteArray toCodePage(const QString &text)
{
    return codePageEncoder()(text);
}

QString fromCodePage(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-949", QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

int codePageLength(const QString &text)
{
    if (codePageEncoder().isValid())
        return int(toCodePage(text).size());
    // Qt without ICU: every non-ASCII unit is taken as a double-byte character.
    int length = 0;
    for (QChar c : text)
        length += c.unicode() < 0x80 ? 1 : 2;
    return length;
}

namespace {
QString padded(const QString &S, QChar Ch, int Len, bool inFront)
{
    const int missing = Len - codePageLength(S);
    if (missing <= 0)
        return S;
    const int fillWidth = codePageLength(QString(Ch));
    const QString fill((missing + fillWidth - 1) / fillWidth, Ch);
    return inFront ? fill + S : S + fill;
}
} // namespace

QString LeftPad(const QString &S, QChar Ch, int Len) { return padded(S, Ch, Len, true); }
QString RightPad(const QString &S, QChar Ch, int Len) { return padded(S, Ch, Len, false); }

} // namespace qx
