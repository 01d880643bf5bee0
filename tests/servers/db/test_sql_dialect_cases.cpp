/*
 * Shared by the dialect tests: it builds small fixture tables, lists the value cases as source
 * statements with their expected first-column values, and runs a case by translating it, executing
 * it on a given connection and joining the first column of every row with commas. createFixture
 * must run on the connection before checkValueCase or checkKoreanNow, since every case reads T,
 * NUMS, CATEGORY or PRODUCT_ITEM. addValueCases belongs in a _data slot and checkValueCase in the
 * matching test slot, because it reads the rows with QFETCH. The dialect argument changes only the
 * fixture's table kind and date column type and the translation target.
 */
#include "test_sql_dialect_cases.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <optional>

namespace qx::sql::test {

namespace {

// qFail records the failure, but the function still returns whatever sql holds, so the caller goes
// on to run it.
QString translated(const QString &mssql, Dialect dialect)
{
    const Translation t = translate(mssql.toStdString(), dialect, fixtureTextColumn);
    if (!t.ok)
        QTest::qFail(qPrintable(QStringLiteral("translation failed: %1").arg(QString::fromStdString(t.error))),
                     __FILE__, __LINE__);
    return QString::fromStdString(t.sql);
}

// First column of every row, or nothing when the statement fails.
std::optional<QString> firstColumn(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        qWarning("%s\n  -> %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return std::nullopt;
    }
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values.join(',');
}

// QVERIFY2 returns only from this helper, so createFixture carries on after a failed step while
// the failure stays recorded.
void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    QVERIFY2(query.exec(sql), qPrintable(sql + ": " + query.lastError().text()));
}

} // namespace

// Case-insensitive: each character is upper-cased before comparing, so lcode and p_code in the
// value cases count as text; the length check comes first so std::equal never reads past the name.
bool fixtureTextColumn(std::string_view column)
{
    for (std::string_view text : {"NAME", "CODE", "LCODE", "CID", "P_CODE"}) {
        if (column.size() == text.size()
            && std::equal(column.begin(), column.end(), text.begin(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
            return true;
    }
    return false;
}

// On PostgreSQL the tables are temporary and WDATE is a TIMESTAMP; on SQLite WDATE is text, which
// style 120 cuts with substr.
void createFixture(QSqlDatabase &db, Dialect dialect)
{
    const bool pg = dialect == Dialect::Postgres;
    const QString table = pg ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE ");
    exec(db, table + "T (NAME TEXT, CODE TEXT, NUM INTEGER, WDATE " + (pg ? "TIMESTAMP" : "TEXT") + ")");
    exec(db, "INSERT INTO T VALUES ('홍길동', 'A7', 41, '2024-01-05 09:07:33')");
    exec(db, table + "NUMS (N INTEGER)");
    exec(db, "INSERT INTO NUMS VALUES (1), (2), (3), (4), (5)");
    exec(db, table + "CATEGORY (CID TEXT, LCODE TEXT)");
    // Category codes are text, so MAX over S1 gives '09', and adding 1 gives 10, which the code
    // cases pad to '10'.
    exec(db, "INSERT INTO CATEGORY VALUES ('S1', '01'), ('S1', '09'), ('S2', '42')");
    exec(db, table + "PRODUCT_ITEM (CID TEXT, P_CODE TEXT)");
    exec(db, "INSERT INTO PRODUCT_ITEM VALUES ('S1', '0000000041'), ('S1', '0000000009'), ('S2', '0000000100')");
}

// Adds the columns and one row per case; "expected" is the first column of every row joined with
// commas, so one empty value gives an empty string.
void addValueCases()
{
    QTest::addColumn<QString>("mssql");
    QTest::addColumn<QString>("expected");
    // Worked values: '1' + '2' + 3 concatenates to '12' and then adds to 15; '10' + COUNT(*) over
    // five rows adds to 15; SUBSTRING('abcdef', 0, 3) gives ab; for store S9 MAX(lcode) is NULL,
    // so COALESCE gives 1, '00' || '1' is '001', and RIGHT 2 gives '01'.
    const struct {
        const char *name, *mssql, *expected;
    } cases[] = {
        {"text + literal", "SELECT 'ab' + NAME FROM T", "ab홍길동"},
        {"text + text columns", "SELECT NAME + '-' + CODE FROM T", "홍길동-A7"},
        {"number + number", "SELECT NUM + 1 FROM T", "42"},
        {"text + number adds", "SELECT '10' + COUNT(*) FROM NUMS", "15"},
        {"concatenation then addition", "SELECT '1' + '2' + 3", "15"},
        {"style 120 date", "SELECT CONVERT(VARCHAR(10), WDATE, 120) FROM T", "2024-01-05"},
        {"style 120 minutes", "SELECT CONVERT(VARCHAR(16), WDATE, 120) FROM T", "2024-01-05 09:07"},
        {"style 120 full", "SELECT CONVERT(VARCHAR(19),WDATE,120) FROM T", "2024-01-05 09:07:33"},
        {"style 120 leaves a number as it is", "SELECT CONVERT(VARCHAR(19), NUM, 120) FROM T", "41"},
        {"substring of style 120", "SELECT SUBSTRING(CONVERT(VARCHAR(16), WDATE, 120), 12,5) FROM T", "09:07"},
        {"date digits", "SELECT REPLACE(CONVERT(VARCHAR(10),WDATE,120),'-','') FROM T", "20240105"},
        {"date between texts",
         "SELECT COUNT(*) FROM T WHERE WDATE BETWEEN '2024-01-05 00:00:00' AND '2024-01-05 23:59:59'", "1"},
        {"cast varchar length", "SELECT CAST('abcdefghijkl' AS VARCHAR(10))", "abcdefghij"},
        {"cast varchar counts characters", "SELECT CAST(NAME AS VARCHAR(2)) FROM T", "홍길"},
        {"cast number to varchar", "SELECT CAST(NUM AS VARCHAR) FROM T", "41"},
        {"convert int", "SELECT CONVERT(INT, '42') + 1", "43"},
        {"convert int drops fraction", "SELECT CONVERT(INT, 2.9)", "2"},
        {"floor positive", "SELECT FLOOR(2.7)", "2"},
        {"floor negative", "SELECT FLOOR(-2.5)", "-3"},
        {"right of padded code", "SELECT RIGHT('00' + CAST(7 + 1 AS VARCHAR), 2)", "08"},
        {"right longer than text", "SELECT RIGHT('abc', 5)", "abc"},
        {"right zero", "SELECT RIGHT('abc', 0)", ""},
        {"left", "SELECT LEFT(NAME, 2) FROM T", "홍길"},
        {"len ignores trailing spaces", "SELECT LEN(N'가나 ')", "2"},
        {"unicode of hangul", "SELECT UNICODE(N'가')", "44032"},
        {"isnull", "SELECT ISNULL(NULL, N'없음')", "없음"},
        {"substring before start", "SELECT SUBSTRING('abcdef', 0, 3)", "ab"},
        {"unicode literal with quote", "SELECT N'it''s'", "it's"},
        {"money style 1", "SELECT replace( convert( VARCHAR, convert( MONEY, 1234567 ), 1 ), '.00', '' )",
         "1,234,567"},
        {"money style 1 cents", "SELECT convert(VARCHAR, convert(MONEY, 1234.5), 1)", "1,234.50"},
        {"money style 1 negative", "SELECT convert(VARCHAR, convert(MONEY, -1234.5), 1)", "-1,234.50"},
        {"money default style", "SELECT convert(VARCHAR, convert(MONEY, 1234.5))", "1234.50"},
        {"top", "SELECT TOP 2 N FROM NUMS ORDER BY N DESC", "5,4"},
        {"top parenthesised", "SELECT TOP (1) N FROM NUMS ORDER BY N", "1"},
        {"top in subquery", "SELECT (SELECT TOP 1 N FROM NUMS ORDER BY N DESC) + 10", "15"},
        {"top in union members",
         "SELECT COUNT(*) FROM (SELECT TOP 2 N FROM NUMS UNION ALL SELECT TOP 1 N FROM NUMS) X", "3"},
        {"top before union order by",
         "SELECT TOP 1 N FROM NUMS WHERE N = 5 UNION ALL SELECT N FROM NUMS WHERE N < 3 ORDER BY 1", "1,2,5"},
        {"new category code",
         "SELECT RIGHT('00' + CAST(MAX(lcode) + 1 as varchar), 2) FROM category where cid='S1'", "10"},
        {"first category code of a store",
         "SELECT RIGHT('00' + CAST(COALESCE(MAX(lcode) + 1, 1) as varchar), 2) FROM category where cid='S9'", "01"},
        {"category code after 09 with a first code",
         "SELECT RIGHT('00' + CAST(COALESCE(MAX(lcode) + 1, 1) as varchar), 2) FROM category where cid='S1'", "10"},
        {"new item code",
         "SELECT RIGHT('0000000000' + CAST(COALESCE(MAX(p_code) + 1, 1) as varchar), 10) FROM product_item"
         " where cid='S1'",
         "0000000042"},
        {"first item code of a store",
         "SELECT RIGHT('0000000000' + CAST(COALESCE(MAX(p_code) + 1, 1) as varchar), 10) FROM product_item"
         " where cid='S9'",
         "0000000001"},
        {"next sort over no rows", "select COALESCE(MAX(N), 0) + 1 from NUMS where N > 9", "1"},
        {"money style 1 of a column",
         "SELECT replace( convert( VARCHAR, convert( MONEY, NUM * 1000 ), 1 ), '.00', '' ) as price FROM T", "41,000"},
        {"order by a selected column of a join",
         "SELECT A.N FROM NUMS A INNER JOIN NUMS B ON A.N = B.N WHERE A.N < 3 ORDER BY N DESC", "2,1"},
        {"dbo prefix", "SELECT COUNT(*) FROM DBO.NUMS", "5"},
        {"nolock hint", "SELECT COUNT(*) FROM NUMS WITH (NOLOCK) WHERE N > 2", "3"},
        {"bracketed names", "SELECT [N] FROM [dbo].[NUMS] WHERE [N] = 3", "3"},
        {"literal that looks like SQL", "SELECT 'TOP 1 GETDATE() + dbo.x -- /* ;'", "TOP 1 GETDATE() + dbo.x -- /* ;"},
        {"comments", "SELECT N /* TOP 9 */ FROM NUMS WHERE N = 2 -- GETDATE()", "2"},
        {"getdate as style 120 text", "SELECT LEN(CONVERT(VARCHAR(19), GETDATE(), 120))", "19"},
    };
    // Each case becomes a row named after it.
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString::fromUtf8(c.mssql) << QString::fromUtf8(c.expected);
}

// The translated SQL is the failure message if the statement does not run.
void checkValueCase(QSqlDatabase &db, Dialect dialect)
{
    QFETCH(QString, mssql);
    QFETCH(QString, expected);
    const QString sql = translated(mssql, dialect);
    const std::optional<QString> actual = firstColumn(db, sql);
    QVERIFY2(actual, qPrintable(sql));
    QCOMPARE(*actual, expected);
}

// The expected Korean wall time is UTC plus nine hours, computed without the local zone; the two
// minutes of tolerance cover the delay between the reads and the truncation to whole seconds.
void checkKoreanNow(QSqlDatabase &db, Dialect dialect)
{
    const QDateTime koreanNow = QDateTime::currentDateTimeUtc().addSecs(9 * 3600);
    const auto readBack = [&](const char *mssql) {
        const auto text = firstColumn(db, translated(mssql, dialect));
        // Text that does not match the format parses as an invalid date-time, which the isValid
        // check catches.
        QDateTime value = QDateTime::fromString(text.value_or(QString()), "yyyy-MM-dd HH:mm:ss");
        // The parsed wall-clock fields are kept and only labelled UTC, so secsTo compares them
        // directly with koreanNow.
        value.setTimeSpec(Qt::UTC);
        return value;
    };
    const QDateTime now = readBack("SELECT CONVERT(VARCHAR(19), GETDATE(), 120)");
    const QDateTime yesterday = readBack("SELECT CONVERT(VARCHAR(19), GETDATE() - 1, 120)");
    QVERIFY(now.isValid());
    QVERIFY2(qAbs(now.secsTo(koreanNow)) < 120, qPrintable(now.toString(Qt::ISODate)));
    // GETDATE() - 1 must read back as the same moment one day earlier.
    QVERIFY2(qAbs(yesterday.secsTo(koreanNow.addDays(-1))) < 120, qPrintable(yesterday.toString(Qt::ISODate)));
}

} // namespace qx::sql::test
