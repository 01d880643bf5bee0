#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "core/answer.h"
#include "core/session.h"

namespace qx {

class Requests;

// The request templates (legacy `GXML_DATA`), two index-parallel lists as
// "dr.dt" lists them, read once at start-up.
struct TXMLLIST {
    QStringList slXmlName;
    QStringList slXmlData;
};

inline const QString CLIENT_VERSION = QStringLiteral("1.01");
inline const QString KEY_SELECT = QStringLiteral("QBOD8314");
inline const QString KEY_ORDER_CHANGE = QStringLiteral("ORDERCHANGE");
inline const QString KEY_STORE_ORDER = QStringLiteral("YQQSELGKYYLK");

// The "dr.dt" line codec: every character as two letters A-P, low nibble
// first. Decoding fails on an odd length or a letter outside A-P.
QString en_code(const QString &text);
bool de_code(const QString &line, QString &decoded);

// Reads the templates of "dr.dt" at `path`: none from a missing file (the
// start tells the person MissingTemplatesText); an unreadable line is
// logged and what was read before it kept.
TXMLLIST readTemplates(const QString &path);
inline const QString MissingTemplatesText =
    QStringLiteral("프로그램 실행에 중요한 파일이 없습니다. \n프로그램 업데이트를 실행한 후 이용 하세요!");
// Finds a template by the file name in `path` without directory and
// extension ("…/XMLDOC/SEL01.XML" → "SEL01", or just "SEL01"); empty when unknown.
QString templateText(const TXMLLIST &templates, const QString &path);
// Fills a template's placeholders in their fixed order; the session token
// goes in before the query, so that no SQL text can put it elsewhere.
QString fillTemplate(const QString &templateText, const QString &userId, const QString &clientKey,
                     const QString &sessionToken, const QString &query);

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
// error (refused, the cause is its error text) or the records split into
// fields. A failed answer keeps the records of the pages before the bad one.
using Records = QList<QStringList>;
using AnswerRecords = Answer<Records>;
AnswerRecords readAnswer(const QStringList &pages);

// Sends a statement: accepted, unanswered (it may have run), an unreadable
// answer or refused with the server's error text. The caller tells the
// person (statementNotice).
StatementOutcome runStatement(Requests &requests, const QString &sql, const QString &clientKey);

} // namespace qx
