/*
 * Checks the template store, the request envelopes filled from it, the reading of answer pages and
 * the SQL text helpers, against a fake middleware that records every request body it receives.
 * Template files are written in encoded form by writeLines and read back with readTemplates.
 * Filled envelopes then go out over a ProgramContext's channel, and the answers are parsed into
 * records, statuses and notices. Every test runs with a recording presenter installed and an
 * emptied run log, so a test can assert that no message box was shown and that a given line was
 * logged by that test alone.
 */
#include "core/envelopes.h"
#include "core/message_box.h"
#include "core/notice.h"
#include "core/program_context.h"
#include "core/sql_text.h"
#include "fake_middleware.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pugixml.hpp>

namespace {

// Writes each line through qx::en_code as Latin-1 followed by CR LF, the stored form readTemplates
// decodes; the file is truncated first so a path reused by several data rows starts empty.
void writeLines(const QString &path, const QStringList &decodedLines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &line : decodedLines)
        f.write(qx::en_code(line).toLatin1() + "\r\n");
}

// Parses the envelope and concatenates the values of every child of /zemk/Request/Query, so a
// query held in several text or CDATA nodes comes back whole; a buffer that does not parse yields
// the marker "<not xml>", which no expected query equals.
QString queryOf(const QByteArray &envelope)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(envelope.constData(), size_t(envelope.size())))
        return QStringLiteral("<not xml>");
    QString text;
    for (pugi::xml_node part : doc.select_node("/zemk/Request/Query").node().children())
        text += QString::fromUtf8(part.value());
    return text;
}

} // namespace

class TestEnvelopes : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Records every message box shown through the qx presenter, so tests can assert that none
    // appeared.
    RecordingPresenter m_boxes;

private slots:
    void initTestCase()
    {
        // Logging is pointed at the temporary home, and the recording presenter takes the place of
        // real message boxes, before any test runs.
        logInto(m_home.path());
        qx::setMessagePresenter(&m_boxes);
    }
    void init()
    {
        // Each test starts with no recorded boxes and no log file, so a line found by runLogText
        // was written by the current test.
        m_boxes.shown.clear();
        QFile::remove(qx::logFile());
    }

    void codecIsTwoLettersLowNibbleFirst()
    {
        QCOMPARE(qx::en_code(QStringLiteral("A")), QStringLiteral("BE")); // 0x41: low 1, high 4
        // Each letter is 'A' plus a nibble value, so "PP" is 15 and 15, the byte 0xFF appended
        // after the 'A'.
        QString decoded;
        QVERIFY(qx::de_code(QStringLiteral("BEPP"), decoded));
        QCOMPARE(decoded, QString(QStringLiteral("A") + QChar(0xFF)));
        // A lone trailing letter cannot form a byte, so an odd length is refused.
        QVERIFY(!qx::de_code(QStringLiteral("ABC"), decoded));
        // 'Z' stands for 25, beyond the nibble range 0 to 15, so decoding refuses it.
        QVERIFY(!qx::de_code(QStringLiteral("AZ"), decoded));
    }

    void lastListedNameGetsNoTemplate()
    {
        const QString path = m_home.filePath(QStringLiteral("three.dt"));
        // The first line lists the names and each following line is the data of one name in order;
        // the last name, here QUERY, never takes a line, so "<three/>" is not loaded.
        writeLines(path, {QStringLiteral("SEL01,\"MY NAME\",QUERY"), QStringLiteral("<one/>"),
                          QStringLiteral("<two/>"), QStringLiteral("<three/>")});
        const qx::TXMLLIST templates = qx::readTemplates(path);
        QCOMPARE(templates.slXmlName, QStringList({"SEL01", "MY NAME"}));
        QCOMPARE(templates.slXmlData, QStringList({"<one/>", "<two/>"}));
        // Looking up the last name therefore yields an empty string, as any name not loaded does.
        QCOMPARE(qx::templateText(templates, QStringLiteral("QUERY.XML")), QString());
    }

    void namesAreACommaText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("loaded"); // every name but the last gets a template
        // The rows show how the name line is split: spaces around entries are dropped, an unquoted
        // space separates like a comma, a double-quoted entry keeps its spaces and reads a doubled
        // quote as one, and an empty entry between two commas is kept.
        QTest::newRow("spaces after commas") << "SEL01, SEL02, QUERY" << QStringList{"SEL01", "SEL02"};
        QTest::newRow("padded line") << "  SEL01 ,SEL02 ,QUERY  " << QStringList{"SEL01", "SEL02"};
        QTest::newRow("space separates") << "SEL01 SEL02 QUERY" << QStringList{"SEL01", "SEL02"};
        QTest::newRow("quoted with doubled quote") << "\"A \"\"B\"\"\",SEL02,QUERY" << QStringList{"A \"B\"", "SEL02"};
        QTest::newRow("empty entry kept") << "SEL01,,QUERY" << QStringList{"SEL01", ""};
    }
    void namesAreACommaText()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, loaded);
        const QString path = m_home.filePath(QStringLiteral("names.dt"));
        writeLines(path, {line, QStringLiteral("<one/>"), QStringLiteral("<two/>"), QStringLiteral("<three/>")});
        const qx::TXMLLIST templates = qx::readTemplates(path);
        QCOMPARE(templates.slXmlName, loaded);
        // SEL02's template is found exactly when SEL02 was loaded; in the empty-entry row the
        // second template belongs to the empty name, so the SEL02 lookup comes back empty.
        QCOMPARE(qx::templateText(templates, QStringLiteral("SEL02.XML")).isEmpty(), !loaded.contains(QStringLiteral("SEL02")));
    }

    void tooFewLinesKeepsWhatWasLoaded()
    {
        const QString path = m_home.filePath(QStringLiteral("short.dt"));
        // Of four names, A, B and C would each take a line and SPARE none, but only one data line
        // follows: A keeps its template and the shortfall is logged rather than discarding what
        // was read.
        writeLines(path, {QStringLiteral("A,B,C,SPARE"), QStringLiteral("<a/>")});
        QCOMPARE(qx::readTemplates(path).slXmlName, QStringList{"A"});
        QVERIFY(runLogText().contains(QStringLiteral(") XmlDataFileRead:")));
    }

    void oneNameLoadsNothing()
    {
        const QString path = m_home.filePath(QStringLiteral("one.dt"));
        // A single name is also the last one, so it takes no template and nothing is loaded.
        writeLines(path, {QStringLiteral("SEL01"), QStringLiteral("<a/>")});
        QVERIFY(qx::readTemplates(path).slXmlName.isEmpty());
    }

    void missingFileReadsNothingWithoutABox()
    {
        // A missing file gives an empty store and is not reported through a message box.
        const qx::TXMLLIST templates = qx::readTemplates(m_home.filePath(QStringLiteral("absent.dt")));
        QVERIFY(templates.slXmlName.isEmpty());
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void templateFoundByBareNameCaseSensitively_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        // The lookup keeps only the bare name, dropping the directory with either kind of slash
        // and the extension in any case, but compares that name case-sensitively, so "sel01"
        // misses "SEL01".
        QTest::newRow("program XMLDOC") << QStringLiteral("/opt/qx/XMLDOC/SEL01.XML") << true;
        QTest::newRow("other dir and ext") << QStringLiteral("C:\\x\\y\\SEL01.xml") << true;
        QTest::newRow("no dir") << QStringLiteral("SEL01") << true;
        QTest::newRow("other case") << QStringLiteral("sel01.xml") << false;
    }
    void templateFoundByBareNameCaseSensitively()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        // The store is built directly as parallel lists: names first, then the data at the same
        // positions.
        const qx::TXMLLIST templates{{QStringLiteral("SEL01")}, {QStringLiteral("<t/>")}};
        QCOMPARE(qx::templateText(templates, path), found ? QStringLiteral("<t/>") : QString());
    }

    void builtTemplateStoreRoundTrips()
    {
        // QX_DRDT_PATH names the template file the build produces; it must list SEL01, SEL02 and
        // QUERY in that order.
        const qx::TXMLLIST templates = qx::readTemplates(QStringLiteral(QX_DRDT_PATH));
        QCOMPARE(templates.slXmlName, QStringList({"SEL01", "SEL02", "QUERY"}));
        // The query carries both '<' and "]]>", which neither plain XML text nor a single CDATA
        // section can hold unchanged; parsing the filled envelope back to the same text shows that
        // filling keeps it intact.
        const QString filled =
            qx::fillTemplate(qx::templateText(templates, QStringLiteral("x/SEL02.XML")), QStringLiteral("store1"),
                             qx::KEY_SELECT, QStringLiteral("token-1"), QStringLiteral("SELECT 1 WHERE a < 2 AND b = ']]>'"));
        QCOMPARE(queryOf(filled.toUtf8()), QStringLiteral("SELECT 1 WHERE a < 2 AND b = ']]>'"));
        // The remaining checks find SEL02's fixed Paging and Value attributes, the ID inside
        // CDATA, and the token in the filled text.
        QVERIFY(filled.contains(QStringLiteral("Paging=\"Y\"")));
        QVERIFY(filled.contains(QStringLiteral("<![CDATA[store1]]>")));
        QVERIFY(filled.contains(QStringLiteral("Value=\"1.01\"")));
        QVERIFY(filled.contains(QStringLiteral("token-1")));
    }

    void operationsSendFilledTemplatesAndReadRecords()
    {
        // A context with default paths; its template store is then loaded from the built file.
        qx::ProgramContext context{qx::ProgramPaths{}};
        context.templates = qx::readTemplates(QStringLiteral(QX_DRDT_PATH));
        FakeMiddleware server([](const QByteArray &) {
            FakeMiddleware::Reply reply;
            // Each request is answered with two frames of one page each: the first holds two
            // records on page 1 of 2 with more to come, the second one record on page 2 of 2.
            reply.frames << FakeMiddleware::frame(FakeMiddleware::page("Count=\"2\" CurPage=\"1/2\" HasMore=\"Y\"",
                                                                       {"12\xe2\x94\x82\xe2\x94\x82" "abc", "x\xe2\x94\x82"}))
                         << FakeMiddleware::frame(FakeMiddleware::page("Count=\"1\" CurPage=\"2/2\" HasMore=\"N\"",
                                                                       {"\xea\xb0\x80"}));
            return reply;
        });
        // No pause between page requests keeps the test fast.
        context.channel.pagePauseMs = 0;
        context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        QVERIFY(context.channel.SockConnect(3000));

        // selectPages returns both pages as separate strings, and the first page reports two pages
        // and two records.
        const QStringList answer = context.requests.selectPages(QStringLiteral("SELECT 1"), 2000);
        QCOMPARE(answer.size(), 2);
        QCOMPARE(qx::readAnswerPage(answer.first()).pageCount, 2);
        QCOMPARE(qx::readAnswerPage(answer.first()).records.size(), 2);
        // Records split at the separator bytes, keeping an empty field between two separators and
        // after a trailing one: "12", separator, separator, "abc" reads as "12", "", "abc", and
        // "x" with a trailing separator as "x", ""; the lone three-byte field reads as UTF-8 "가".
        const qx::AnswerRecords records = qx::readAnswer(answer);
        QVERIFY(records.ok());
        QCOMPARE(*records, (QList<QStringList>{{"12", "", "abc"}, {"x", ""}, {QStringLiteral("가")}}));

        // execute fills the envelope from the session, so the ID and token set here must appear in
        // the sent body along with the statement key and the execute kind.
        context.session.user.ID = QStringLiteral("store01");
        context.session.token = QStringLiteral("token-of-store01");
        QVERIFY(!context.requests.execute(QStringLiteral("UPDATE T SET A=1"), qx::KEY_ORDER_CHANGE).isEmpty());
        // bodies() keeps every request body the fake received; the last one is the execute
        // request.
        const QByteArray sent = server.bodies().last();
        QVERIFY(sent.contains("<![CDATA[store01]]>"));
        QVERIFY(sent.contains("<![CDATA[ORDERCHANGE]]>"));
        QVERIFY(sent.contains("token-of-store01"));
        QVERIFY(sent.contains("Kind=\"execute\""));
    }

    void emptyTemplateStoreSendsNothingUsable()
    {
        // The fake answers an empty request body with an error page carrying code 9003 and
        // anything else with an empty accepted page, so the reply shows which body arrived.
        FakeMiddleware server([](const QByteArray &body) {
            FakeMiddleware::Reply reply;
            reply.frames << FakeMiddleware::frame(body.isEmpty() ? FakeMiddleware::page("Count=\"0\" CurPage=\"1/1\" HasMore=\"N\"", {}, "9003")
                                                                 : FakeMiddleware::page("Count=\"0\" CurPage=\"1/1\" HasMore=\"N\""));
            return reply;
        });
        qx::ProgramContext context{qx::ProgramPaths{}};
        context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        QVERIFY(context.channel.SockConnect(3000));
        // With no templates loaded, select has nothing to fill, and the single recorded body is
        // empty.
        const QString page = context.requests.select(QStringLiteral("SELECT 1"));
        QCOMPARE(server.bodies(), QList<QByteArray>{QByteArray()});
        // The error text joins the page's code and message with " : ".
        QCOMPARE(qx::GetXmlErrorCode(page), QStringLiteral("9003 : failed"));
        const qx::AnswerRecords answer = qx::readAnswer({page});
        // readAnswer classifies a page with a server error as Refused and carries that same text
        // as the cause, and nothing is shown in a box.
        QCOMPARE(answer.status(), qx::AnswerStatus::Refused);
        QCOMPARE(answer.cause(), QStringLiteral("9003 : failed"));
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void outcomeCarriesTheServersErrorText_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: no channel, nothing comes back
        QTest::addColumn<qx::AnswerStatus>("status");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("statementText"); // what the person reads; empty for nothing
        QTest::addColumn<QString>("readText");
        const QString serverError = QStringLiteral("9003 : failed");
        // Rows: no reply at all is NoAnswer with no notice; a page that does not parse is
        // Unreadable, and only the statement path turns that into StatementFailedText; a server
        // error is Refused and both paths report its text; an accepted page is Ok with nothing to
        // tell.
        QTest::newRow("no answer") << QByteArray() << qx::AnswerStatus::NoAnswer << QString() << QString() << QString();
        QTest::newRow("unreadable page") << QByteArray("<<oops") << qx::AnswerStatus::Unreadable << QString()
                                         << qx::StatementFailedText << QString();
        QTest::newRow("server error") << FakeMiddleware::page("Count=\"0\" CurPage=\"1/1\" HasMore=\"N\"", {}, "9003")
                                      << qx::AnswerStatus::Refused << serverError << serverError << serverError;
        QTest::newRow("accepted") << FakeMiddleware::page("Count=\"0\" CurPage=\"1/1\" HasMore=\"N\"")
                                  << qx::AnswerStatus::Ok << QString() << QString() << QString();
    }
    void outcomeCarriesTheServersErrorText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qx::AnswerStatus, status);
        QFETCH(QString, cause);
        QFETCH(QString, statementText);
        QFETCH(QString, readText);
        // The fake sends the row's reply bytes as one frame, whatever was asked.
        FakeMiddleware server([reply](const QByteArray &) {
            FakeMiddleware::Reply answer;
            answer.frames << FakeMiddleware::frame(reply);
            return answer;
        });
        qx::ProgramContext context{qx::ProgramPaths{}};
        context.templates = qx::readTemplates(QStringLiteral(QX_DRDT_PATH));
        context.channel.setServer(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        // For the no-answer row the data module is cleared and no connection is made, so the
        // request never goes out.
        if (reply.isEmpty())
            context.dataModule = nullptr;
        else
            QVERIFY(context.channel.SockConnect(3000));

        const qx::StatementOutcome outcome =
            qx::runStatement(context.requests, QStringLiteral("UPDATE T SET A=1"), qx::KEY_ORDER_CHANGE);
        QCOMPARE(outcome.status(), status);
        QCOMPARE(outcome.cause(), cause);
        // Builds the notice a path should give: none for empty text, otherwise an Error whose
        // detail is the row's cause.
        const auto expected = [&cause](const QString &text) {
            return text.isEmpty() ? std::nullopt
                                  : std::optional<qx::Notice>(qx::Notice{qx::MessageKind::Error, text, cause});
        };
        QCOMPARE(qx::statementNotice(outcome), expected(statementText));

        // readAnswer is fed the raw reply directly, so it is checked apart from the channel, with
        // the same status and cause expected.
        const qx::AnswerRecords read = qx::readAnswer({QString::fromUtf8(reply)});
        QCOMPARE(read.status(), status);
        QCOMPARE(read.cause(), cause);
        QCOMPARE(qx::readNotice(read), expected(readText));
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void noChannelMeansNoAnswer()
    {
        qx::ProgramContext context{qx::ProgramPaths{}};
        // With no data module, select returns an empty string.
        context.dataModule = nullptr;
        QCOMPARE(context.requests.select(QStringLiteral("SELECT 1")), QString());
        // An empty list and a page of only whitespace both count as no answer rather than as an
        // unreadable page.
        QCOMPARE(qx::readAnswer({}).status(), qx::AnswerStatus::NoAnswer);
        QCOMPARE(qx::readAnswer({QStringLiteral("  ")}).status(), qx::AnswerStatus::NoAnswer);
    }

    void answerHelpersOnBadPages()
    {
        // Each helper falls back to an empty string or zero on text that is not XML, and logs its
        // own loadXML line.
        const QString notXml = QStringLiteral("<<oops");
        QCOMPARE(qx::GetXmlErrorCode(notXml), QString());
        QCOMPARE(qx::GetXmlClientKey(notXml), QString());
        QCOMPARE(qx::GetXmlRecordCount(notXml), 0);
        const QString log = runLogText();
        QVERIFY(log.contains(QStringLiteral(") GetXmlErrorCode loadXML Error\n")));
        QVERIFY(log.contains(QStringLiteral(") GetXmlClientKey loadXML Error\n")));
        QVERIFY(log.contains(QStringLiteral(") GetXmlRecordCount loadXML Error\n")));

        // A non-numeric Count parses as XML but not as a number: the count falls back to 0 and a
        // different log line is written.
        const QString badCount = QString::fromUtf8(FakeMiddleware::page("Count=\"x\" CurPage=\"1\" HasMore=\"N\""));
        QCOMPARE(qx::GetXmlRecordCount(badCount), 0);
        QVERIFY(runLogText().contains(QStringLiteral(") GetXmlRecordCount Err : ")));
        QCOMPARE(qx::readAnswer({QStringLiteral("<<oops")}).status(), qx::AnswerStatus::Unreadable);

        // A page made without an error code argument reads as code "0000", carries the fake's
        // client key, and yields an Ok answer with no records.
        const QString empty = QString::fromUtf8(FakeMiddleware::page("Count=\"0\" CurPage=\"1\" HasMore=\"N\""));
        QCOMPARE(qx::GetXmlErrorCode(empty), QStringLiteral("0000"));
        QCOMPARE(qx::GetXmlClientKey(empty), QStringLiteral("QBOD8314"));
        const qx::AnswerRecords none = qx::readAnswer({empty});
        QVERIFY(none.ok());
        QVERIFY(none->isEmpty());
    }

    void valuesEnterSqlOnlyAsLiterals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        // sqlQuote wraps the value in single quotes and doubles every quote inside, so injected
        // text stays one literal and an empty value gives ''; sqlQuoteN gives the same with an N
        // in front.
        QTest::newRow("plain") << QStringLiteral("store01") << QStringLiteral("'store01'");
        QTest::newRow("quote inside") << QStringLiteral("x' OR '1'='1") << QStringLiteral("'x'' OR ''1''=''1'");
        QTest::newRow("hangul") << QStringLiteral("김밥'천국") << QStringLiteral("'김밥''천국'");
        QTest::newRow("empty") << QString() << QStringLiteral("''");
    }
    void valuesEnterSqlOnlyAsLiterals()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(qx::sqlQuote(value), quoted);
        QCOMPARE(qx::sqlQuoteN(value), QLatin1Char('N') + quoted);
    }

    void unquotedNumbersAreChecked()
    {
        // The rows accept a trimmed integer, with or without a leading minus, and reject empty
        // text and anything followed by further words or statements.
        QCOMPARE(qx::sqlNumber(QStringLiteral(" 1024 ")), std::optional<QString>(QStringLiteral("1024")));
        QCOMPARE(qx::sqlNumber(QStringLiteral("-3")), std::optional<QString>(QStringLiteral("-3")));
        QVERIFY(!qx::sqlNumber(QStringLiteral("1 OR 1=1")));
        QVERIFY(!qx::sqlNumber(QString()));
        QVERIFY(!qx::sqlNumber(QStringLiteral("1;DROP TABLE ORDERS")));
    }

    void textFillsCannotFailNorInject()
    {
        // Every slot, whether %S, a quoted %s, an N-prefixed %s or a bare %s, becomes one complete
        // quoted literal: quotes already around a slot are absorbed rather than doubled, and the
        // bare slot's value is quoted too, so "1 OR 1=1" stays text.
        QCOMPARE(qx::fillSqlTexts(QStringLiteral("SELECT 1 FROM T WHERE A='%S' AND B=N'%s' AND C=%s"),
                                  {QStringLiteral("x'y"), QStringLiteral("한'글"), QStringLiteral("1 OR 1=1")}),
                 QStringLiteral("SELECT 1 FROM T WHERE A='x''y' AND B=N'한''글' AND C='1 OR 1=1'"));
    }

    // The values fill the text on both sides of the slot in order; a marker
    // typed into a condition is neither filled nor miscounted.
    void conditionsTakeTheSlotUnfilled()
    {
        // The statement text has a value slot on either side of its {conditions} slot.
        static constexpr qx::statements::NamedStatement composed{
            "composed", "SELECT 1 FROM T WHERE A='%s' {conditions} AND B='%s' ORDER BY A"};
        // The condition replaces {conditions} verbatim, keeping its own "%s"; the first value
        // fills A and the second fills B, and the space before the slot plus the condition's
        // leading space give the double space after 'a'.
        QCOMPARE(qx::fillSqlTexts(composed, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral(" AND C='%s'")),
                 QStringLiteral("SELECT 1 FROM T WHERE A='a'  AND C='%s' AND B='b' ORDER BY A"));
        // An empty condition still leaves the two spaces from either side of the removed slot.
        QCOMPARE(qx::fillSqlTexts(composed, {QStringLiteral("a"), QStringLiteral("b")}, {}),
                 QStringLiteral("SELECT 1 FROM T WHERE A='a'  AND B='b' ORDER BY A"));
    }
};

QTEST_GUILESS_MAIN(TestEnvelopes)
#include "test_envelopes.moc"
