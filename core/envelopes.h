#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

class Requests;

// The request templates, two index-parallel lists filled once at start-up.
struct TXMLLIST {
    QStringList slXmlName;
    QStringList slXmlData;
};
extern TXMLLIST GXML_DATA;

// The session token the middleware answered to this run's login; every
// envelope carries it (placeholder "SessionTokenString").
extern QString GS_SESSION_TOKEN;

// What renews the session: the one-time token the last login answered and
// when the session ends (seconds since the epoch on this desk's clock: the
// login answers a span, so a wrong clock shifts nothing). Kept in memory only.
struct SessionRenewal {
    QString token;
    qint64 expiresAt = 0;
};
extern SessionRenewal GS_SESSION_RENEWAL;

inline const QString CLIENT_VERSION = QStringLiteral("1.01");
inline const QString KEY_SELECT = QStringLiteral("QBOD8314");
inline const QString KEY_ORDER_CHANGE = QStringLiteral("ORDERCHANGE");
inline const QString KEY_STORE_ORDER = QStringLiteral("YQQSELGKYYLK");

// The "dr.dt" line codec: every character as two letters A-P, low nibble
// first. Decoding fails on an odd length or a letter outside A-P.
QString en_code(const QString &text);
bool de_code(const QString &line, QString &decoded);

// Loads "dr.dt" (default: in the program directory) into GXML_DATA.
void XmlDataFileRead(const QString &path = {});
// Finds a template by the file name in `path` without directory and
// extension ("…/XMLDOC/SEL01.XML" → "SEL01"); empty when unknown.
QString GTx_XmlFileLoad(const QString &path);
// The same lookup in a given template store.
QString templateText(const TXMLLIST &templates, const QString &path);
// Fills a template's placeholders in their fixed order; the session token
// goes in before the query, so that no SQL text can put it elsewhere.
QString fillTemplate(const QString &templateText, const QString &userId, const QString &clientKey,
                     const QString &query);

// The three request operations of every screen on the program's channel
// (`programRequests()`); controllers take a `Requests` instead.
// Selects leave the user field empty, except a read that names its user.
QString GTx_Select(const QString &sql, int timeoutMs = 15000, const QString &userId = {});
QStringList GTx_SelectPages(const QString &sql, int timeoutMs = 15000);
QString GTx_Execute(const QString &sql, const QString &clientKey);

// Answer helpers, each on one answer page.
QString GetXmlErrorCode(const QString &page);
QString GetXmlClientKey(const QString &page);
// The session token in the header of a login's answer; empty without one.
QString GetXmlSessionToken(const QString &page);
// The middleware refused the session (error 8103): none, ended, or its
// account changed since the login.
bool isSessionRefusal(const QString &page);
// Keeps what a login's answer opened: its session token, when the session
// ends and the token that renews it. False (nothing kept) without a session.
bool keepSession(const QString &loginPage, QString &sessionToken, SessionRenewal &renewal);
int GetXmlRecordCount(const QString &page);
QStringList GetXmlRecords(const QString &page);

// One answer page parsed once: the error text as GetXmlErrorCode gives it
// (empty when the page is not XML), the number of pages of the answer (the
// part of "CurPage" after "/", 1 without one), the record count and the records.
struct AnswerPage {
    QString error;
    int pageCount = 1;
    int count = 0;
    QStringList records;
    bool isXml() const { return !error.isEmpty(); }
    bool succeeded() const { return error == QLatin1String("0000"); }
};
AnswerPage readAnswerPage(const QString &page);

// The common reading of an answer: no answer, an unreadable page, a server
// error (already shown in a "ZEMKE" box) or the records split into fields.
struct AnswerRecords {
    enum Status { NoAnswer, NotXml, ServerError, Ok };
    Status status = NoAnswer;
    QString error;
    QList<QStringList> records;
    bool ok() const { return status == Ok; }
};
AnswerRecords readAnswer(const QStringList &pages);

// Sends a statement through GTx_Execute and reports a failure the way every
// screen does: no answer says nothing, an unreadable answer shows
// "실패했습니다.", a server error its code. True when the server took it.
[[nodiscard]] bool executeStatement(const QString &sql, const QString &clientKey);
[[nodiscard]] bool executeStatement(Requests &requests, const QString &sql, const QString &clientKey);
// The same, telling an unanswered statement (it may have run) from a refused one.
enum class StatementResult { Accepted, Refused, Unanswered };
[[nodiscard]] StatementResult runStatement(Requests &requests, const QString &sql, const QString &clientKey);

} // namespace qx
