#pragma once
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qx {

// Field separator of answer records.
inline constexpr QChar RecordSeparator = QChar(0x2502); // "│"

// Now, formatted for one of the accepted formats ("yyyy-mm-dd hh:mm:ss",
// "yyyymmddhhmmss", "yyyymmdd", "yyyy-mm-dd", "hhmmss",
// "yyyy-mm-dd hh:mm:ss:zzz"); any other format gives an empty text.
QString GetDateTime(const QString &ss_Format);

// Telephone number with hyphens by the length of its digits.
QString strtocall(const QString &call);

// `fill` in front of `text` until it is `length` characters long.
QString LPAD(const QString &text, QChar fill, int length);

// Length of `text` in the Korean 8-bit code page (a Hangul syllable counts 2).
int codePageLength(const QString &text);
// `text` in / from the Korean 8-bit code page (CP949), as serial devices
// speak it; an unmappable character becomes "?".
QByteArray toCodePage(const QString &text);
QString fromCodePage(QByteArrayView bytes);

// `Ch` in front of / behind `S` until its code-page length reaches `Len`.
QString LeftPad(const QString &S, QChar Ch, int Len);
QString RightPad(const QString &S, QChar Ch, int Len);

// The fields between delimiters; empty fields are kept, so an empty text is
// one empty field and a trailing delimiter ends with an empty field.
QStringList GetTextSeperation(QChar ss_Delimiter, const QString &ss_DelimitedText);

// Whole won as "#,##0" ("1,234,500").
QString formatMoney(qint64 amount);
// Whole won as a clerk types it: digits, optionally grouped by commas in
// threes ("15,000"), optionally followed by "원"; blank is 0. Nothing for
// anything else ("15.000", "1,50", "만원"), so a typo never becomes 0.
std::optional<qint64> parseMoney(const QString &text);
// A plain non-negative decimal ("1.5", "12"); blank is 0. Nothing otherwise.
std::optional<double> parseDecimal(const QString &text);

// Escapes a value for XML ("&" first, so an escaped text is escaped again).
QString En_Coding(const QString &sTemp);

// Query-string encoding, one UTF-16 unit at a time, lower-case hex.
QString fnstUrlEncodeUTF8(const QString &stInput);

// Straight-line distance in kilometres with two decimals between two points
// given as latitude/longitude texts (a text that is not a number counts 0).
double func_Calc_Distance_new(const QString &sStX, const QString &sStY, const QString &sEdx, const QString &sEdy);

// Initial consonant of the last character of `Han`; an empty text when that
// character is not a Hangul syllable, so it never equals a consonant key.
QString DivHan(const QString &Han);

// Exclusive-or of all bytes with bit 0x20 set.
quint8 make_bcc(QByteArrayView buffer);

// Two lower-case hex digits per byte.
QString String2Hex(const QByteArray &bytes);
// Value of one hex digit (either case); 0 for anything else.
quint8 CharToByte(QChar c);
// Pairs of hex digits to bytes, spaces removed; an odd last digit is ignored.
QByteArray HexToByteArr(const QString &hex);

// Creates the directory (and its parents) when missing; false on failure.
bool DirMake(const QString &Filename);

struct FileVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
    QString toString() const;
};

// Linux programs carry no version resource. A program's version is the text
// "major.minor.release.build" in "<file>.version" beside it; the running
// program falls back to QCoreApplication::applicationVersion(). Returns false
// and zeros when the file is missing or no version is found.
bool GetFileVersion(const QString &FileName, FileVersion &version);

} // namespace qx
