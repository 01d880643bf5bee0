#pragma once
#include "envelope.h"
#include "request_executor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <string>

namespace qx::mw {

// Columns of a record are joined by U+2502 BOX DRAWINGS LIGHT VERTICAL.
inline constexpr QChar kColumnSeparator = QChar(0x2502);

// Replaces every character XML 1.0 cannot carry (control characters, lone
// surrogates, U+FFFE/U+FFFF) by U+FFFD, so that no value can break the
// document or put an ETX into a frame.
QString sanitizeXmlText(const QString &text);

// What an answer's header carries: the request's client key (cut to
// kMaxClientKeyLength characters, so that no key can push an answer past the
// frame limit) and, after a successful login, the session token, how many
// seconds it lives (a span, not a time: the desks' clocks may be wrong) and
// the token that renews it.
inline constexpr qsizetype kMaxClientKeyLength = 64;
struct AnswerHeader {
    AnswerHeader(const QString &key, const QString &token = QString(), qint64 lifetime = 0, const QString &renewal = QString())
        : clientKey(key), sessionToken(token), sessionLifetime(lifetime), renewalToken(renewal)
    {
    }
    QString clientKey;
    QString sessionToken;
    qint64 sessionLifetime = 0;
    QString renewalToken;
};

// Appends the <Result .../> element that carries `row` of `rows`: its
// values as one attribute, joined by kColumnSeparator and escaped.
void appendResultElement(std::string &out, const db::RowSet &rows, qsizetype row);

// One `zemk` answer body carrying only an error code and its message.
QByteArray buildErrorAnswer(const AnswerHeader &header, const QString &code, const QString &message);

// The answer bodies for a request's result, in order. A select on "SEL02"
// is split into pages of at most `pageSize` records (fewer where a page would
// exceed the frame's body limit), the others are one page. A failed result
// and an answer that cannot fit a frame give one error page.
QList<QByteArray> buildAnswerPages(const AnswerHeader &header, RequestMode mode,
                                   const ExecResult &result, int pageSize);

} // namespace qx::mw
