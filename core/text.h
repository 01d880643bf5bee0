#pragma once
// Texts as the desks split, show and send them.
#include <QString>
#include <QStringList>

namespace qx {

// Field separator of answer records.
inline constexpr QChar RecordSeparator = QChar(0x2502); // "│"

// The fields between delimiters; empty fields are kept, so an empty text is
// one empty field and a trailing delimiter ends with an empty field.
QStringList GetTextSeperation(QChar ss_Delimiter, const QString &ss_DelimitedText);

// Telephone number with hyphens by the length of its digits.
QString strtocall(const QString &call);

// Initial consonant of the last character of `Han`; an empty text when that
// character is not a Hangul syllable, so it never equals a consonant key.
QString DivHan(const QString &Han);

// Query-string encoding, one UTF-16 unit at a time, lower-case hex.
QString fnstUrlEncodeUTF8(const QString &stInput);

} // namespace qx
