/*
 * Helpers for the desks' texts: splitting records, hyphenating phone numbers, taking a Hangul
 * initial and percent-encoding for URLs.
 */
#include "core/text.h"

#include <QByteArrayView>
#include <initializer_list>

namespace qx {

QStringList GetTextSeperation(QChar ss_Delimiter, const QString &ss_DelimitedText)
{
    return ss_DelimitedText.split(ss_Delimiter, Qt::KeepEmptyParts);
}

namespace {
// Cuts the digits into consecutive groups of the given sizes and joins them with hyphens.
QString joinGroups(const QString &digits, std::initializer_list<int> sizes)
{
    QStringList parts;
    int at = 0;
    for (int size : sizes) {
        parts << digits.mid(at, size);
        at += size;
    }
    return parts.join(QLatin1Char('-'));
}
} // namespace

QString strtocall(const QString &call)
{
    QString digits = call;
    digits.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char(')'));
    const int n = int(digits.size());
    // Fewer than 4 digits return the stripped digits, while exactly 4, or more than 11, return the
    // text as given.
    if (n < 4)
        return digits;
    switch (n) {
    case 4:
        return call;
    case 5:
    case 6:
    case 7:
        return joinGroups(digits, {n - 4, 4});
    case 8:
        return joinGroups(digits, {4, 4});
    case 9:
        return joinGroups(digits, {2, 3, 4});
    case 10:
        // Ten digits starting "02" split 2-4-4, so "0212345678" gives "02-1234-5678"; others split
        // 3-3-4.
        return digits.startsWith(QStringLiteral("02")) ? joinGroups(digits, {2, 4, 4}) : joinGroups(digits, {3, 3, 4});
    case 11:
        return joinGroups(digits, {3, 4, 4});
    default:
        return call;
    }
}

QString DivHan(const QString &Han)
{
    static const QString initials = QStringLiteral("ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ");
    if (Han.isEmpty())
        return {};
    const char16_t c = Han.back().unicode();
    if (c < 0xAC00 || c > 0xD7A3)
        return {};
    // Syllables run in blocks of 588 per initial (21 vowels times 28 finals): U+B098 is 1176 past
    // U+AC00, so index 2, ㄴ.
    return initials.at((c - 0xAC00) / 588);
}

namespace {
void appendPercentByte(QString &out, unsigned byte)
{
    out += QLatin1Char('%');
    out += QString::number(byte, 16).rightJustified(2, QLatin1Char('0'));
}

bool keptAsIs(char16_t u)
{
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
        return true;
    // The u < 0x80 test keeps a wider unit from matching after the cast to char.
    return u < 0x80 && QByteArrayView("-_.!*~\\()").contains(char(u));
}
} // namespace

QString fnstUrlEncodeUTF8(const QString &stInput)
{
    QString out;
    for (QChar ch : stInput) {
        const char16_t u = ch.unicode();
        if (keptAsIs(u)) {
            out += ch;
        } else if (u == ' ') {
            // Spaces become '+', in form style.
            out += QLatin1Char('+');
        } else if (u < 0x80) {
            appendPercentByte(out, u);
        } else if (u < 0x800) {
            // Two UTF-8 bytes: U+00E9 gives "%c3%a9".
            appendPercentByte(out, 0xC0 | (u >> 6));
            appendPercentByte(out, 0x80 | (u & 0x3F));
        } else {
            // Surrogate halves too: each is written as its own three bytes.
            appendPercentByte(out, 0xE0 | (u >> 12));
            // With the lead byte above, U+AC00 gives "%ea%b0%80".
            appendPercentByte(out, 0x80 | ((u >> 6) & 0x3F));
            appendPercentByte(out, 0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace qx
