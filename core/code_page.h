#pragma once
// The Korean 8-bit code page (CP949) that serial devices and printers speak.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qx {

// Length of `text` in the code page (a Hangul syllable counts 2).
int codePageLength(const QString &text);
// `text` in / from the code page; an unmappable character becomes "?".
QByteArray toCodePage(const QString &text);
QString fromCodePage(QByteArrayView bytes);

// `Ch` in front of / behind `S` until its code-page length reaches `Len`.
QString LeftPad(const QString &S, QChar Ch, int Len);
QString RightPad(const QString &S, QChar Ch, int Len);

} // namespace qx
