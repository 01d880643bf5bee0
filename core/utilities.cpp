/*
 * Stateless text, number and file helpers used across the client. Apart from a static code-page
 * encoder and static lookup tables, they keep no state. Several measure or convert text through
 * the Korean Windows code page, so widths are counted in bytes, not characters. Unreadable input
 * generally gives an empty result, zero or nullopt rather than an error.
 */
#include "utilities.h"
#include "clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <initializer_list>

namespace qx {

QString GetDateTime(const QString &ss_Format)
{
    // Callers spell minutes "mm" as the classic format does; Qt wants "MM"
    // for months, so each accepted format maps to its Qt spelling.
    static const QHash<QString, QString> qtFormats = {
        {QStringLiteral("yyyy-mm-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd hh:mm:ss")},
        {QStringLiteral("yyyymmddhhmmss"), QStringLiteral("yyyyMMddhhmmss")},
        {QStringLiteral("yyyymmdd"), QStringLiteral("yyyyMMdd")},
        {QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-MM-dd")},
        {QStringLiteral("hhmmss"), QStringLiteral("hhmmss")},
        {QStringLiteral("yyyy-mm-dd hh:mm:ss:zzz"), QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")},
    };
    // Only the six listed spellings are accepted; any other, including a Qt-style format, gives an
    // empty string.
    const auto format = qtFormats.constFind(ss_Format);
    if (format == qtFormats.constEnd())
        return {};
    return clock().now().toString(*format);
}

namespace {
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
    // Among the brackets, only ')' is removed, so a '(' stays and counts toward the length.
    digits.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char(')'));
    const int n = int(digits.size());
    // Fewer than four characters come back stripped; exactly four, or more than eleven, come back
    // exactly as given.
    if (n < 4)
        return digits;
    switch (n) {
    case 4:
        return call;
    case 5:
    case 6:
    case 7:
        // For 5 to 7 characters, the last four form the second group: "12345" gives "1-2345" and
        // "1234567" gives "123-4567".
        return joinGroups(digits, {n - 4, 4});
    case 8:
        return joinGroups(digits, {4, 4});
    case 9:
        // Nine characters: "021234567" gives "02-123-4567".
        return joinGroups(digits, {2, 3, 4});
    case 10:
        // "0212345678" gives "02-1234-5678", while "0311234567" gives "031-123-4567".
        return digits.startsWith(QStringLiteral("02")) ? joinGroups(digits, {2, 4, 4}) : joinGroups(digits, {3, 3, 4});
    case 11:
        // "01012345678" gives "010-1234-5678".
        return joinGroups(digits, {3, 4, 4});
    default:
        return call;
    }
}

QString LPAD(const QString &text, QChar fill, int length)
{
    // Pads on the left and never truncates: ("7", '0', 3) gives "007", while a longer text is
    // returned whole.
    return text.rightJustified(length, fill);
}

namespace {
// Unified Hangul Code through ICU, as the Korean Windows code page.
QStringEncoder &codePageEncoder()
{
    // Shared and stateless, so one encoder serves every call; isValid is false where windows-949
    // is unavailable, which codePageLength checks.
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
    // With the codec, "가a" measures 3: two bytes for the syllable and one for the ASCII letter.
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
    // Widths are in code-page bytes: S "가" (2 bytes) with Len 5 leaves 3 missing.
    const int missing = Len - codePageLength(S);
    if (missing <= 0)
        return S;
    const int fillWidth = codePageLength(QString(Ch));
    // The count is rounded up: a two-byte fill with 3 missing adds two fill characters, so the
    // result can exceed Len by one byte.
    const QString fill((missing + fillWidth - 1) / fillWidth, Ch);
    return inFront ? fill + S : S + fill;
}
} // namespace

QString LeftPad(const QString &S, QChar Ch, int Len) { return padded(S, Ch, Len, true); }
QString RightPad(const QString &S, QChar Ch, int Len) { return padded(S, Ch, Len, false); }

QStringList GetTextSeperation(QChar ss_Delimiter, const QString &ss_DelimitedText)
{
    // Empty parts are kept: "a,,b" gives three items, and an empty text gives one empty item.
    return ss_DelimitedText.split(ss_Delimiter, Qt::KeepEmptyParts);
}

QString formatMoney(qint64 amount)
{
    // The English locale groups with commas: 1234567 gives "1,234,567".
    return QLocale(QLocale::English).toString(amount);
}

std::optional<qint64> parseMoney(const QString &text)
{
    // Accepts plain digits or correctly grouped thousands, followed by optional spaces and "원";
    // there is no sign, so "-5" and "12,34" are rejected.
    static const QRegularExpression money(QStringLiteral("^(\\d{1,3}(,\\d{3})+|\\d+)\\s*(원)?$"));
    const QString trimmed = text.trimmed();
    // Blank text is read as 0, not as a failure.
    if (trimmed.isEmpty())
        return 0;
    if (!money.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 amount = QString(trimmed).remove(QLatin1Char(',')).remove(QStringLiteral("원")).trimmed().toLongLong(&ok);
    // toLongLong fails on values beyond qint64, which then gives nullopt.
    return ok ? std::optional<qint64>(amount) : std::nullopt;
}

std::optional<double> parseDecimal(const QString &text)
{
    // Digits with an optional fraction only: ".5", "1e3" and "-1" are rejected.
    static const QRegularExpression decimal(QStringLiteral("^\\d+(\\.\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toDouble();
}

QString En_Coding(const QString &sTemp)
{
    QString s = sTemp;
    // '&' goes first so that the entities added afterwards are not escaped a second time.
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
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
    // The u < 0x80 test keeps the char cast from folding a non-ASCII unit onto one of the listed
    // characters.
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
            out += QLatin1Char('+');
        } else if (u < 0x80) {
            // Other ASCII becomes lowercase %xx: '/' gives "%2f".
            appendPercentByte(out, u);
        } else if (u < 0x800) {
            // Two-byte UTF-8: 'é' (U+00E9) gives %c3%a9.
            appendPercentByte(out, 0xC0 | (u >> 6));
            appendPercentByte(out, 0x80 | (u & 0x3F));
        } else {
            // Surrogate halves too: each is written as its own three bytes.
            appendPercentByte(out, 0xE0 | (u >> 12));
            // Three-byte UTF-8: '가' (U+AC00) gives %ea%b0%80.
            appendPercentByte(out, 0x80 | ((u >> 6) & 0x3F));
            appendPercentByte(out, 0x80 | (u & 0x3F));
        }
    }
    return out;
}

namespace {
double degreesTextToRadians(const QString &text)
{
    bool ok = false;
    const double degrees = text.toDouble(&ok);
    // Unreadable text counts as 0 degrees, and the factor converts degrees to radians.
    return (ok ? degrees : 0.0) * 0.017453293;
}

double squaredSinOfHalf(double angle)
{
    const double s = std::sin(std::fabs(angle) / 2);
    return s * s;
}
} // namespace

double func_Calc_Distance_new(const QString &sStX, const QString &sStY, const QString &sEdx, const QString &sEdy)
{
    const double x1 = degreesTextToRadians(sStX);
    const double y1 = degreesTextToRadians(sStY);
    const double x2 = degreesTextToRadians(sEdx);
    const double y2 = degreesTextToRadians(sEdy);
    // The cosine weights use x1 and x2, so the haversine here treats x as the latitude.
    const double a = squaredSinOfHalf(x1 - x2);
    const double b = std::cos(x1) * std::cos(x2) * squaredSinOfHalf(y1 - y2);
    // Radius 6367 km in metres, truncated to whole metres. Then 12345 m becomes 1234.5, which
    // rounds to 1234 and gives 12.34 km, while 12355 m gives 12.36.
    const double metres = std::trunc(2 * 6367 * 1000 * std::asin(std::sqrt(a + b)));
    // nearbyint under the default rounding mode sends halves to the even one.
    return std::nearbyint(metres / 10) / 100;
}

QString DivHan(const QString &Han)
{
    static const QString initials = QStringLiteral("ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ");
    if (Han.isEmpty())
        return {};
    const char16_t c = Han.back().unicode();
    // Only the last character counts; outside the precomposed syllable block, including a lone
    // jamo, the result is empty.
    if (c < 0xAC00 || c > 0xD7A3)
        return {};
    // Each initial covers 588 syllables: '한' is 10588 past U+AC00, and 10588 / 588 = 18 gives ㅎ.
    return initials.at((c - 0xAC00) / 588);
}

quint8 make_bcc(QByteArrayView buffer)
{
    quint8 bcc = 0;
    for (char byte : buffer)
        bcc ^= quint8(byte);
    // XOR of every byte with bit 0x20 then forced on, so an empty buffer gives 0x20.
    return bcc | 0x20;
}

QString String2Hex(const QByteArray &bytes)
{
    // Lowercase hex with no separators.
    return QString::fromLatin1(bytes.toHex());
}

quint8 CharToByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return quint8(u - '0');
    if (u >= 'A' && u <= 'F')
        return quint8(u - 'A' + 10);
    if (u >= 'a' && u <= 'f')
        return quint8(u - 'a' + 10);
    // Any character that is not a hex digit reads as 0.
    return 0;
}

QByteArray HexToByteArr(const QString &hex)
{
    QString digits = hex;
    digits.remove(QLatin1Char(' '));
    digits = digits.toUpper();
    QByteArray bytes;
    // Spaces are removed and the digits read in pairs; an odd last digit is dropped, so "A B 1"
    // gives the single byte 0xAB.
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2)
        bytes.append(char((CharToByte(digits.at(i)) << 4) | CharToByte(digits.at(i + 1))));
    return bytes;
}

bool DirMake(const QString &Filename)
{
    // mkpath creates any missing parents and also returns true when the path already exists.
    return QDir().mkpath(Filename);
}

QString FileVersion::toString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

namespace {
// "major.minor.release.build"; fewer parts leave the rest 0.
bool parseVersion(const QString &text, FileVersion &version)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // More than four parts fail. An empty text yields one empty part, which fails toInt; "1.2"
    // reads as 1.2.0.0.
    if (parts.size() > 4)
        return false;
    int numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        // Each part must lie between 0 and 65535.
        if (!ok || numbers[i] < 0 || numbers[i] > 0xFFFF)
            return false;
    }
    version = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

QString versionTextOf(const QFileInfo &program)
{
    QFile sidecar(program.filePath() + QStringLiteral(".version"));
    // A "<program>.version" file next to the program wins; without one, only the running
    // executable's own application version is known.
    if (sidecar.open(QIODevice::ReadOnly))
        return QString::fromUtf8(sidecar.readAll());
    const bool isRunningProgram = QCoreApplication::instance()
        && program.canonicalFilePath() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return isRunningProgram ? QCoreApplication::applicationVersion() : QString();
}
} // namespace

bool GetFileVersion(const QString &FileName, FileVersion &version)
{
    // Cleared first so that every failure leaves an all-zero version.
    version = {};
    const QFileInfo program(FileName);
    if (!program.isFile())
        return false;
    FileVersion parsed;
    if (!parseVersion(versionTextOf(program), parsed))
        return false;
    version = parsed;
    return true;
}

} // namespace qx
