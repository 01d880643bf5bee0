/*
 * Checks parseEnvelope, which reads a request body into an EnvelopeParse. That result holds ok, an
 * error code and message, and an envelope with template name, mode, user ID, client key and query.
 * Most bodies are built by request from the real templates, exactly as a screen fills them, and
 * hand-written bodies reach the shapes the templates cannot produce. The cases cover the mode each
 * template selects, query text that must come back unchanged, single decoding of character data,
 * and the codes for unusable requests, where the client key is kept whenever it could be read.
 */
#include "core/envelopes.h"
#include "servers/middleware/envelope.h"
#include "servers/middleware/service_error.h"

#include "request_templates.h"

#include <QTest>

using namespace qx::mw;

// Lets RequestMode serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(qx::mw::RequestMode)

namespace {

// The request exactly as a screen builds it, without a session.
QByteArray request(const QString &templateName, const QString &query,
                   const QString &userId = {}, const QString &clientKey = QStringLiteral("QBOD8314"))
{
    // fillTemplate's third argument is passed empty. The text is converted to UTF-8 bytes because
    // parseEnvelope reads a QByteArray.
    return qx::fillTemplate(requestTemplate(templateName), userId, clientKey, {}, query).toUtf8();
}

} // namespace

class TestEnvelope : public QObject {
    Q_OBJECT
private slots:
    void readsEachTemplate_data();
    void readsEachTemplate();
    void queryTextComesBackAsTyped_data();
    void queryTextComesBackAsTyped();
    void characterDataIsNotDecodedTwice();
    void refusesUnusableRequests_data();
    void refusesUnusableRequests();
};

// SEL01 selects Select, SEL02 SelectPages and QUERY Execute. The QUERY row also carries a user ID
// and a different client key, so each field is seen to be read from the body rather than
// defaulted.
void TestEnvelope::readsEachTemplate_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<RequestMode>("mode");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("clientKey");
    QTest::newRow("SEL01") << "SEL01" << RequestMode::Select << "" << "QBOD8314";
    QTest::newRow("SEL02") << "SEL02" << RequestMode::SelectPages << "" << "QBOD8314";
    QTest::newRow("QUERY") << "QUERY" << RequestMode::Execute << "admin01" << "ORDERCHANGE";
}

void TestEnvelope::readsEachTemplate()
{
    QFETCH(QString, templateName);
    QFETCH(RequestMode, mode);
    QFETCH(QString, userId);
    QFETCH(QString, clientKey);
    const QString sql = QStringLiteral("SELECT COMID FROM C_COMPANY WHERE COMID='1001'");
    const EnvelopeParse parse = parseEnvelope(request(templateName, sql, userId, clientKey));
    // On failure the parser's own message is printed with the check.
    QVERIFY2(parse.ok, qPrintable(parse.errorMessage));
    QCOMPARE(parse.envelope.templateName, templateName);
    QCOMPARE(parse.envelope.mode, mode);
    QCOMPARE(parse.envelope.userId, userId);
    QCOMPARE(parse.envelope.clientKey, clientKey);
    QCOMPARE(parse.envelope.query, sql);
}

// Each row's query must come back exactly as sent: a "]]>" inside a value must not end the
// wrapping, and text that looks like an entity or character reference must not be decoded. In
// "typed entity cannot end a literal", decoding &apos; would put real quotes around the OR
// condition and change what the statement means.
void TestEnvelope::queryTextComesBackAsTyped_data()
{
    QTest::addColumn<QString>("sent");     // what the screen put into the template
    QTest::addColumn<QString>("expected"); // the SQL the database must see
    QTest::newRow("CDATA end inside a value")
        << "SELECT 1 WHERE MEMO=']]>'" << "SELECT 1 WHERE MEMO=']]>'";
    QTest::newRow("two CDATA ends")
        << "UPDATE T SET A='x]]>y]]>z'" << "UPDATE T SET A='x]]>y]]>z'";
    QTest::newRow("entity text stays text")
        << "UPDATE T SET MEMO='A &amp; B &lt;3&gt; &quot;d&quot;'"
        << "UPDATE T SET MEMO='A &amp; B &lt;3&gt; &quot;d&quot;'";
    QTest::newRow("typed entity cannot end a literal")
        << "SELECT 1 FROM C_COMPANY WHERE COMID='x&apos; OR &apos;1&apos;=&apos;1'"
        << "SELECT 1 FROM C_COMPANY WHERE COMID='x&apos; OR &apos;1&apos;=&apos;1'";
    QTest::newRow("Hangul and reference text")
        << "UPDATE T SET NAME=N'&#xAC00; 김밥'" << "UPDATE T SET NAME=N'&#xAC00; 김밥'";
    QTest::newRow("CRLF kept") << "UPDATE T SET MEMO='a\r\nb'" << "UPDATE T SET MEMO='a\r\nb'";
    QTest::newRow("bare ampersand kept") << "SELECT 'R&D'" << "SELECT 'R&D'";
}

void TestEnvelope::queryTextComesBackAsTyped()
{
    QFETCH(QString, sent);
    QFETCH(QString, expected);
    // The QUERY template is used with the user ID "u1" and the default client key.
    const EnvelopeParse parse = parseEnvelope(request(QStringLiteral("QUERY"), sent, QStringLiteral("u1")));
    QVERIFY2(parse.ok, qPrintable(parse.errorMessage));
    QCOMPARE(parse.envelope.query, expected);
}

// Character data is decoded once by the parser ("&amp;amp;" is the text
// "&amp;"); CDATA sections are taken exactly as sent.
void TestEnvelope::characterDataIsNotDecodedTwice()
{
    // Hand-built body: ClientKey holds "K&amp;1", which decodes once to "K&1". Query holds
    // "&amp;amp;" as character data, which decodes once to "&amp;", followed by a CDATA section
    // whose "&amp;" stays exactly as sent.
    const QByteArray body = "<zemk><header><Template Value=\"SEL01\"/><ClientKey>K&amp;1</ClientKey></header>"
                            "<Request><Query>SELECT '&amp;amp;' <![CDATA[|&amp;]]></Query></Request></zemk>";
    const EnvelopeParse parse = parseEnvelope(body);
    QVERIFY(parse.ok);
    QCOMPARE(parse.envelope.query, QStringLiteral("SELECT '&amp;' |&amp;"));
    QCOMPARE(parse.envelope.clientKey, QStringLiteral("K&1"));
}

// Non-XML, unclosed or empty bodies give NotXml with no client key. A template name that is
// unknown, or that differs only in case, gives UnknownTemplate while the key is still read, so the
// name match is case-sensitive. A missing Template element also gives UnknownTemplate. A query of
// only spaces and line ends, or no Query element at all, gives NoQuery; in the last row the key is
// read from a CDATA section.
void TestEnvelope::refusesUnusableRequests_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("clientKey");
    QTest::newRow("not XML") << QByteArray("9999") << ServiceError::NotXml << "";
    QTest::newRow("unclosed element") << QByteArray("<zemk><header>") << ServiceError::NotXml << "";
    QTest::newRow("empty") << QByteArray() << ServiceError::NotXml << "";
    QTest::newRow("unknown template")
        << request(QStringLiteral("SEL01"), QStringLiteral("SELECT 1")).replace("\"SEL01\"", "\"SEL09\"")
        << ServiceError::UnknownTemplate << "QBOD8314";
    QTest::newRow("template name in lower case")
        << request(QStringLiteral("SEL01"), QStringLiteral("SELECT 1")).replace("\"SEL01\"", "\"sel01\"")
        << ServiceError::UnknownTemplate << "QBOD8314";
    QTest::newRow("no template element") << QByteArray("<zemk><Request><Query>SELECT 1</Query></Request></zemk>")
                                         << ServiceError::UnknownTemplate << "";
    QTest::newRow("blank query") << request(QStringLiteral("SEL02"), QStringLiteral("  \r\n "))
                                 << ServiceError::NoQuery << "QBOD8314";
    QTest::newRow("no query element")
        << QByteArray("<zemk><header><Template Value=\"QUERY\"/><ClientKey><![CDATA[ORDERCHANGE]]></ClientKey></header></zemk>")
        << ServiceError::NoQuery << "ORDERCHANGE";
}

// Every refusal must carry a non-empty message. The client key must match the row: empty when the
// body could not be read, the sent key otherwise.
void TestEnvelope::refusesUnusableRequests()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, clientKey);
    const EnvelopeParse parse = parseEnvelope(body);
    QVERIFY(!parse.ok);
    QCOMPARE(parse.errorCode, code);
    QVERIFY(!parse.errorMessage.isEmpty());
    QCOMPARE(parse.envelope.clientKey, clientKey);
}

// No application object is created, since parsing needs no event loop.
QTEST_APPLESS_MAIN(TestEnvelope)
#include "test_envelope.moc"
