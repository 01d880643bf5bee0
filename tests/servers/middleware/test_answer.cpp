/*
 * Checks how buildAnswerPages and buildErrorAnswer turn an ExecResult into XML answer pages that
 * the clients' own qx::GetXml* helpers can read. Each case builds a result, either with rowsResult
 * or by appending cells to its RowSet, then asks for pages with a client key, a RequestMode and a
 * page size. It reads the pages back through those helpers or through pugixml via dataOf. The
 * cases cover escaping and character replacement, broken UTF-8 from the database, the absence of
 * kEtx, paging attributes, failure codes, the kMaxBodySize limit, and equal output for rows
 * encoded while read and rows encoded afterwards.
 */
#include "core/envelopes.h"
#include "servers/middleware/answer.h"
#include "servers/middleware/frame_codec.h"
#include "servers/middleware/service_error.h"

#include <QTest>
#include <pugixml.hpp>

using namespace qx::mw;

namespace {

// Marks the result as successful with ServiceError::Ok so buildAnswerPages takes the row path; the
// failure cases build an ExecResult by hand instead. An empty list gives a RowSet with no rows, to
// which callers may still append cells.
ExecResult rowsResult(const QList<QStringList> &rows)
{
    ExecResult result;
    result.ok = true;
    result.errorCode = ServiceError::Ok;
    result.rows = qx::db::RowSet::fromLists(rows);
    return result;
}

// Row i is {"i", "가맹점i"} for i from 1 up to count, so count 5 gives keys 1 to 5; zero or less
// gives no rows. pagedSelectComesInOrderedPages rebuilds this exact text to check the record
// order.
QList<QStringList> numberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), QStringLiteral("가맹점%1").arg(i)});
    return rows;
}

// The returned node points into doc, so the caller owns doc and must keep it alive while reading
// the node. A page that is not XML ends the whole test run through qFatal. A page without
// /zemk/Service/Data yields an empty node, whose attributes read as empty strings and whose as_int
// gives its default.
pugi::xml_node dataOf(pugi::xml_document &doc, const QByteArray &page)
{
    if (!doc.load_buffer(page.constData(), size_t(page.size())))
        qFatal("answer is not XML: %s", page.constData());
    return doc.select_node("/zemk/Service/Data").node();
}

} // namespace

// QTest runs the private slots in declaration order, and runs each data-driven slot once per row
// of its _data table.
class TestAnswer : public QObject {
    Q_OBJECT
private slots:
    void valuesSurviveTheClientsReading_data();
    void valuesSurviveTheClientsReading();
    void brokenUtf8FromTheDatabaseIsReplaced_data();
    void brokenUtf8FromTheDatabaseIsReplaced();
    void noBodyEverCarriesAnEtx();
    void pagedSelectComesInOrderedPages();
    void singlePageAnswers_data();
    void singlePageAnswers();
    void failedResultCarriesACodeAndAShortText_data();
    void failedResultCarriesACodeAndAShortText();
    void oversizedAnswers();
    void rowsEncodedWhileReadGiveTheSameAnswer_data();
    void rowsEncodedWhileReadGiveTheSameAnswer();
};

// Each row pairs the columns stored with what the client must read back. Markup and line ends
// survive escaping, and empty columns keep their place. Control characters and the non-characters
// U+FFFE and U+FFFF each become one U+FFFD, and a character outside the BMP stays whole.
void TestAnswer::valuesSurviveTheClientsReading_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("markup characters") << QStringList{"a&b", "<x>", "\"q\" 'a'"} << QStringList{"a&b", "<x>", "\"q\" 'a'"};
    QTest::newRow("Hangul") << QStringList{"김밥천국", "서울시 강남구"} << QStringList{"김밥천국", "서울시 강남구"};
    QTest::newRow("line ends and tabs") << QStringList{"a\r\nb", "c\td"} << QStringList{"a\r\nb", "c\td"};
    QTest::newRow("empty columns") << QStringList{"", "x", ""} << QStringList{"", "x", ""};
    // QChar(0x03) is the same character noBodyEverCarriesAnEtx calls etx, so a value holding it
    // reaches the client as U+FFFD.
    QTest::newRow("control characters replaced")
        << QStringList{QString("a") + QChar(0x03) + "b", QString(QChar(0x00)) + QChar(0x1F)}
        << QStringList{QStringLiteral("a\uFFFDb"), QStringLiteral("\uFFFD\uFFFD")};
    QTest::newRow("non-characters replaced") << QStringList{QString(QChar(0xFFFE)) + QChar(0xFFFF)} << QStringList{QStringLiteral("\uFFFD\uFFFD")};
    QTest::newRow("emoji kept") << QStringList{QString::fromUcs4(U"\U0001F600")} << QStringList{QString::fromUcs4(U"\U0001F600")};
}

// Read back with the programs' own answer helpers.
void TestAnswer::valuesSurviveTheClientsReading()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, expected);
    // Select mode with a single row and a page size of 500 must give exactly one page.
    const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("QBOD8314"), RequestMode::Select, rowsResult({columns}), 500);
    QCOMPARE(pages.size(), 1);
    const QString page = QString::fromUtf8(pages.first());
    // "0000" is the error code a successful answer carries, and the client key must come back
    // unchanged.
    QCOMPARE(qx::GetXmlErrorCode(page), QStringLiteral("0000"));
    QCOMPARE(qx::GetXmlClientKey(page), QStringLiteral("QBOD8314"));
    QCOMPARE(qx::GetXmlRecordCount(page), 1);
    const QStringList records = qx::GetXmlRecords(page);
    QCOMPARE(records.size(), 1);
    // QString::split keeps empty parts, so the "empty columns" row reads back as three fields, the
    // first and last of them empty.
    QCOMPARE(records.first().split(kColumnSeparator), expected);
}

// The database hands over bytes; whatever is not well-formed UTF-8 becomes
// U+FFFD, one per byte that starts no valid sequence, and the rest is kept.
void TestAnswer::brokenUtf8FromTheDatabaseIsReplaced_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80z") << QStringLiteral("\uFFFD\uFFFD\uFFFDz");
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << QStringLiteral("a\uFFFD\uFFFD");
    QTest::newRow("cut-off Hangul") << QByteArray("\xEA\xB9") << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("stray bytes around Hangul") << QByteArray("\xFF\xEA\xB9\x80\xBF") << QStringLiteral("\uFFFD김\uFFFD");
    QTest::newRow("non-character") << QByteArray("\xEF\xBF\xBEok") << QStringLiteral("\uFFFDok");
}

void TestAnswer::brokenUtf8FromTheDatabaseIsReplaced()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    // Cells go in as raw bytes through appendCell, so the invalid UTF-8 reaches the encoder
    // without passing through QString; endRow closes the one row of two cells.
    ExecResult result = rowsResult({});
    result.rows.appendCell(stored);
    result.rows.appendCell("next");
    result.rows.endRow();
    const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("K"), RequestMode::Select, result, 500);
    QCOMPARE(pages.size(), 1);
    // The whole page must be valid UTF-8, and the "next" cell after the broken one must come
    // through with the separator still in place.
    QVERIFY(pages.first().isValidUtf8());
    QCOMPARE(qx::GetXmlRecords(QString::fromUtf8(pages.first())), QStringList{expected + kColumnSeparator + "next"});
}

// kEtx must not occur in any page, whatever the mode, the row values, the echoed client key or the
// error text hold. Page size 1 makes SelectPages page by a single row. The failed result carries
// code 9002 with the character inside its database message, and buildErrorAnswer receives it as
// its text.
void TestAnswer::noBodyEverCarriesAnEtx()
{
    const QString etx(QChar(0x03));
    ExecResult result = rowsResult({{etx, "a" + etx}});
    const QString key = "K" + etx;
    for (RequestMode mode : {RequestMode::Select, RequestMode::SelectPages, RequestMode::Execute}) {
        for (const QByteArray &page : buildAnswerPages(key, mode, result, 1))
            QVERIFY(!page.contains(kEtx));
    }
    ExecResult failed;
    failed.errorCode = QStringLiteral("9002");
    failed.errorMessage = "near \"" + etx + "\": syntax error";
    QVERIFY(!buildAnswerPages(key, RequestMode::Select, failed, 1).first().contains(kEtx));
    QVERIFY(!buildErrorAnswer(key, ServiceError::BadFrame, etx).contains(kEtx));
}

void TestAnswer::pagedSelectComesInOrderedPages()
{
    // Five rows at two per page make three pages of 2, 2 and 1 rows, numbered "1/3" to "3/3", with
    // HasMore "Y" on every page but the last.
    const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("QBOD8314"), RequestMode::SelectPages, rowsResult(numberedRows(5)), 2);
    QCOMPARE(pages.size(), 3);
    const QStringList curPages{"1/3", "2/3", "3/3"};
    const QStringList hasMore{"Y", "Y", "N"};
    const QList<int> counts{2, 2, 1};
    QStringList allRecords;
    for (int i = 0; i < 3; ++i) {
        pugi::xml_document doc;
        const pugi::xml_node data = dataOf(doc, pages[i]);
        // Data must carry exactly three attributes, so no page adds one beyond those the clients
        // read.
        QCOMPARE(std::distance(data.attributes_begin(), data.attributes_end()), 3);
        QCOMPARE(QString::fromUtf8(data.attribute("CurPage").value()), curPages[i]);
        QCOMPARE(QString::fromUtf8(data.attribute("HasMore").value()), hasMore[i]);
        QCOMPARE(qx::GetXmlRecordCount(QString::fromUtf8(pages[i])), counts[i]);
        // Records from all pages are joined in page order. The final loop therefore checks that no
        // row is lost or repeated, and that rows 1 to 5 keep their order across page boundaries.
        allRecords += qx::GetXmlRecords(QString::fromUtf8(pages[i]));
    }
    QCOMPARE(allRecords.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(allRecords[i], QStringLiteral("%1│가맹점%1").arg(i + 1));
}

// Select puts all seven rows in one page even though the page size is 2. SelectPages with no rows
// still answers one page "1/1" with Count 0. Two rows at page size 2 make one page, not an empty
// second one. Execute answers rowsAffected as Count with no records, and -1 becomes Count 0.
void TestAnswer::singlePageAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<qint64>("rowsAffected");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<int>("expectedResults");
    QTest::newRow("SEL01 ignores the page size") << int(RequestMode::Select) << 7 << qint64(-1) << 7 << 7;
    QTest::newRow("SEL02 with no rows") << int(RequestMode::SelectPages) << 0 << qint64(-1) << 0 << 0;
    QTest::newRow("SEL02 exactly one page") << int(RequestMode::SelectPages) << 2 << qint64(-1) << 2 << 2;
    QTest::newRow("statement counts rows affected") << int(RequestMode::Execute) << 0 << qint64(3) << 3 << 0;
    QTest::newRow("statement without a count") << int(RequestMode::Execute) << 0 << qint64(-1) << 0 << 0;
}

void TestAnswer::singlePageAnswers()
{
    // The mode is kept as an int in the table so no metatype is needed for RequestMode here; it is
    // cast back when the pages are built.
    QFETCH(int, mode);
    QFETCH(int, rowCount);
    QFETCH(qint64, rowsAffected);
    QFETCH(int, expectedCount);
    QFETCH(int, expectedResults);
    ExecResult result = rowsResult(numberedRows(rowCount));
    result.rowsAffected = rowsAffected;
    const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("ORDERCHANGE"), RequestMode(mode), result, 2);
    QCOMPARE(pages.size(), 1);
    pugi::xml_document doc;
    const pugi::xml_node data = dataOf(doc, pages.first());
    // as_int(-1) makes a missing Count attribute read as -1, a value no row expects.
    QCOMPARE(data.attribute("Count").as_int(-1), expectedCount);
    QCOMPARE(QString::fromUtf8(data.attribute("CurPage").value()), QStringLiteral("1/1"));
    QCOMPARE(QString::fromUtf8(data.attribute("HasMore").value()), QStringLiteral("N"));
    QCOMPARE(qx::GetXmlRecords(QString::fromUtf8(pages.first())).size(), expectedResults);
    QCOMPARE(qx::GetXmlClientKey(QString::fromUtf8(pages.first())), QStringLiteral("ORDERCHANGE"));
}

// A failed result answers "code : text". Codes 9002 and 9001 keep their code, but the database
// message is replaced by a fixed short text. An empty code, or "0000" on a failure, becomes
// ServiceError::DatabaseError. Code 9003 and a firewall code keep the message itself.
void TestAnswer::failedResultCarriesACodeAndAShortText_data()
{
    QTest::addColumn<QString>("dbCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("database code") << "9002" << "9002 : " + ServiceError::DatabaseErrorText;
    QTest::newRow("refused text") << "9001" << "9001 : " + ServiceError::UntranslatableText;
    QTest::newRow("no code given") << "" << ServiceError::DatabaseError + " : " + ServiceError::DatabaseErrorText;
    QTest::newRow("success code on a failure") << "0000" << ServiceError::DatabaseError + " : " + ServiceError::DatabaseErrorText;
    QTest::newRow("time limit keeps its text") << "9003" << "9003 : no such table: NOPE";
    QTest::newRow("firewall keeps its text") << FirewallError::OutsideCircle << FirewallError::OutsideCircle + " : no such table: NOPE";
}

void TestAnswer::failedResultCarriesACodeAndAShortText()
{
    QFETCH(QString, dbCode);
    QFETCH(QString, expected);
    ExecResult failed;
    failed.errorCode = dbCode;
    failed.errorMessage = QStringLiteral("no such table: NOPE");
    // Even in SelectPages mode with page size 2, a failure gives a single page, with no records
    // and HasMore "N".
    const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("QBOD8314"), RequestMode::SelectPages, failed, 2);
    QCOMPARE(pages.size(), 1);
    const QString page = QString::fromUtf8(pages.first());
    QCOMPARE(qx::GetXmlErrorCode(page), expected);
    QCOMPARE(qx::GetXmlRecordCount(page), 0);
    pugi::xml_document doc;
    QCOMPARE(QString::fromUtf8(dataOf(doc, pages.first()).attribute("HasMore").value()), QStringLiteral("N"));
}

// A page must fit the six-digit length: paged selects shrink their pages,
// a one-page select that cannot fit is refused rather than sent with a
// length that lies.
void TestAnswer::oversizedAnswers()
{
    // Five rows of 300,000 one-byte characters, 'a' to 'e', come to 1,500,000 bytes before any
    // markup, more than a six-digit length can count. The row count of 5 is far below the page
    // size of 500, so only the size forces the split.
    QList<QStringList> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({QString(300'000, QLatin1Char('a' + i))});
    const ExecResult result = rowsResult(rows);

    const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("QBOD8314"), RequestMode::SelectPages, result, 500);
    QVERIFY(pages.size() >= 2);
    QStringList records;
    for (int i = 0; i < pages.size(); ++i) {
        // No page may exceed kMaxBodySize. CurPage and HasMore must be numbered against the actual
        // page count, whatever it turns out to be.
        QVERIFY(pages[i].size() <= kMaxBodySize);
        pugi::xml_document doc;
        const pugi::xml_node data = dataOf(doc, pages[i]);
        QCOMPARE(QString::fromUtf8(data.attribute("CurPage").value()), QStringLiteral("%1/%2").arg(i + 1).arg(pages.size()));
        QCOMPARE(QString::fromUtf8(data.attribute("HasMore").value()), QString(i + 1 < pages.size() ? "Y" : "N"));
        records += qx::GetXmlRecords(QString::fromUtf8(pages[i]));
    }
    // Each record is compared with its row's single column, so rows must arrive whole and in their
    // order.
    QCOMPARE(records.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(records[i], rows[i].first());

    // Select cannot split, so the same rows give one page whose error code begins with
    // AnswerTooLarge followed by " : " and a text.
    const QList<QByteArray> single = buildAnswerPages(QStringLiteral("QBOD8314"), RequestMode::Select, result, 500);
    QCOMPARE(single.size(), 1);
    QVERIFY(qx::GetXmlErrorCode(QString::fromUtf8(single.first())).startsWith(ServiceError::AnswerTooLarge + " : "));

    // A single cell of kMaxBodySize characters already reaches the limit before the markup around
    // it is added. Even SelectPages then has no page that can hold it, and it answers one
    // AnswerTooLarge page.
    const ExecResult hugeRow = rowsResult({{QString(kMaxBodySize, QLatin1Char('x'))}});
    const QList<QByteArray> refused = buildAnswerPages(QStringLiteral("QBOD8314"), RequestMode::SelectPages, hugeRow, 500);
    QCOMPARE(refused.size(), 1);
    QVERIFY(qx::GetXmlErrorCode(QString::fromUtf8(refused.first())).startsWith(ServiceError::AnswerTooLarge));
}

// The middleware encodes rows while the database still sends the next ones;
// the pages must be those built from the rows afterwards, in every order
// and split.
void TestAnswer::rowsEncodedWhileReadGiveTheSameAnswer_data()
{
    // The marked rows mix markup, a tab, a newline, Hangul, a control character and U+FFFE, so
    // escaping and replacement also happen in the path that encodes rows while they are read. The
    // oversized rows force pages by size, and the empty case checks that no rows give the same
    // pages both ways.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("sorted");
    QList<QStringList> marked;
    for (int i = 0; i < 4; ++i)
        marked.append({QString::number(i), QStringLiteral("<\"&>\t\n가") + QChar(0x01) + QChar(0xFFFE)});
    QList<QStringList> oversized;
    for (int i = 0; i < 5; ++i)
        oversized.append({QString::number(i), QString(300'000, QLatin1Char('a' + i))});
    QTest::newRow("pages by count") << numberedRows(5) << 2 << false;
    QTest::newRow("key order") << numberedRows(5) << 2 << true;
    QTest::newRow("escaped and replaced values") << marked << 3 << true;
    QTest::newRow("pages by size") << oversized << 500 << true;
    QTest::newRow("no rows") << QList<QStringList>() << 2 << false;
}

void TestAnswer::rowsEncodedWhileReadGiveTheSameAnswer()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, pageSize);
    QFETCH(bool, sorted);
    ExecResult encoded = rowsResult({});
    // encodeRowsWith is set before any cell is appended, so each row is encoded with
    // appendResultElement as endRow closes it. plain receives the same rows all at once from
    // lists.
    encoded.rows.encodeRowsWith(appendResultElement);
    for (const QStringList &row : rows) {
        for (const QString &value : row)
            encoded.rows.appendCell(value.toUtf8());
        encoded.rows.endRow();
    }
    ExecResult plain = rowsResult(rows);
    if (sorted) {
        // Both sets are sorted by column 0 as integers, so the rows already encoded must be
        // reordered in step with the plain ones for the pages to match.
        QVERIFY(encoded.rows.sortByIntegerColumn(0, true));
        QVERIFY(plain.rows.sortByIntegerColumn(0, true));
    }
    // The pages must be equal byte for byte in both the paged and the single-page mode.
    for (RequestMode mode : {RequestMode::SelectPages, RequestMode::Select})
        QCOMPARE(buildAnswerPages(QStringLiteral("QBOD8314"), mode, encoded, pageSize),
                 buildAnswerPages(QStringLiteral("QBOD8314"), mode, plain, pageSize));
    if (sorted) { // the highest key comes first
        const QList<QByteArray> pages = buildAnswerPages(QStringLiteral("QBOD8314"), RequestMode::SelectPages, encoded, pageSize);
        // section(kColumnSeparator, 0, 0) takes the first column of the first record, the key the
        // sort put on top, and every row's key must be at most that key. Only tables with rows set
        // sorted, so pages.first() always holds a record here.
        const QString first = qx::GetXmlRecords(QString::fromUtf8(pages.first())).first().section(kColumnSeparator, 0, 0);
        for (const QStringList &row : rows)
            QVERIFY(row.first().toInt() <= first.toInt());
    }
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object; none of these checks
// needs an event loop.
QTEST_APPLESS_MAIN(TestAnswer)
#include "test_answer.moc"
