// The rewriter from the source server's SQL to SQLite and PostgreSQL: the
// text it produces for every feature the programs use, what it refuses, and
// (on an in-memory SQLite) the values the translated statements give.
#include "servers/db/dialect/sql_dialect.h"
#include "servers/db/sqlite_statement.h"
#include "test_sql_dialect_cases.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTest>

#include <cstdlib>
#include <ctime>

using qx::sql::Dialect;
using qx::sql::translate;

namespace {

bool textColumn(std::string_view column)
{
    return column == "COMNAME" || column == "NAME";
}

// Key-column predicate passed in the options for the key-order tests; only UID qualifies, so a UID
// from any table counts.
bool keyColumn(std::string_view column)
{
    return column == "UID";
}

// "t:text", "i:integer" or "r:real".
QString describe(const qx::sql::BoundValue &value)
{
    // Text and integer alternatives are tested first; anything else is read as a double and
    // printed with 17 significant digits, so the literal 2.35 shows as r:2.3500000000000001 and
    // 1e3 as r:1000.
    if (const auto *text = std::get_if<std::string>(&value))
        return QStringLiteral("t:") + QString::fromStdString(*text);
    if (const auto *integer = std::get_if<std::int64_t>(&value))
        return QStringLiteral("i:%1").arg(*integer);
    return QStringLiteral("r:%1").arg(std::get<double>(value), 0, 'g', 17);
}

// Returns the SQL on success or the error prefixed with "ERROR: ", so a failed translation shows
// its message in the QCOMPARE diff instead of an empty string.
QString translated(const QString &mssql, Dialect dialect)
{
    const auto t = translate(mssql.toStdString(), dialect, textColumn);
    return t.ok ? QString::fromStdString(t.sql) : QStringLiteral("ERROR: ") + QString::fromStdString(t.error);
}

} // namespace

// QtTest object: each private slot is a test function, and a slot ending in _data fills the rows
// that the slot of the same name reads with QFETCH.
class TestSqlDialect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rewritesText_data();
    void rewritesText();
    void rejects_data();
    void rejects();
    void rejectsOversizedStatement();
    void keyOrder_data();
    void keyOrder();
    void columnCuts_data();
    void columnCuts();
    void translatesEveryProgramStatement();
    void bindsLiterals_data();
    void bindsLiterals();
    void valuesOnSqlite_data();
    void valuesOnSqlite();
    void valuesOnSqliteWithBoundLiterals_data();
    void valuesOnSqliteWithBoundLiterals();
    void koreanTimeOnSqlite();

private:
    // One in-memory SQLite connection, opened and filled once in initTestCase and used by every
    // test that runs statements.
    QSqlDatabase m_db;
};

// TZ is changed and tzset called before anything reads the local zone; the SQLite translation
// offsets 'now' by nine hours itself, so the checks must hold whatever zone the process has.
void TestSqlDialect::initTestCase()
{
    // The server's clock must not matter: run in a zone far from Korea.
    qputenv("TZ", "America/New_York");
    tzset();
    // A named connection ("dialect") keeps it apart from Qt's default connection.
    m_db = QSqlDatabase::addDatabase("QSQLITE", "dialect");
    // ":memory:" gives this connection a private database, so the fixture exists only while m_db
    // stays open.
    m_db.setDatabaseName(":memory:");
    QVERIFY(m_db.open());
    qx::sql::test::createFixture(m_db, Dialect::Sqlite);
}

// Each row gives one source statement and its exact expected text for SQLite and for PostgreSQL;
// rewritesText compares both.
void TestSqlDialect::rewritesText_data()
{
    QTest::addColumn<QString>("mssql");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgres");
    // fromUtf8 is needed because several statements hold Korean text.
    const auto row = [](const char *name, const char *mssql, const char *sqlite, const char *postgres) {
        QTest::newRow(name) << QString::fromUtf8(mssql) << QString::fromUtf8(sqlite) << QString::fromUtf8(postgres);
    };
    // TOP n is removed from the select list and appended to the statement as LIMIT n.
    row("top", "SELECT TOP 1 UID FROM ORDERS WHERE STORE_ID = 'S1' AND GROUP_ORDER != '1' ORDER BY UID DESC",
        "SELECT UID FROM ORDERS WHERE STORE_ID = 'S1' AND GROUP_ORDER != '1' ORDER BY UID DESC LIMIT 1",
        "SELECT UID FROM ORDERS WHERE STORE_ID = 'S1' AND GROUP_ORDER != '1' ORDER BY UID DESC LIMIT 1");
    row("distinct top, lower case", "select distinct top 5 uid from order_sale order by uid desc",
        "select distinct uid from order_sale order by uid desc LIMIT 5",
        "select distinct uid from order_sale order by uid desc LIMIT 5");
    // The parentheses of TOP (1) are kept: the limit comes out as LIMIT (1) at the end of the
    // subquery.
    row("top in subquery", "SELECT A, (SELECT TOP (1) B FROM T2 ORDER BY B) FROM T1",
        "SELECT A, (SELECT B FROM T2 ORDER BY B LIMIT (1)) FROM T1",
        "SELECT A, (SELECT B FROM T2 ORDER BY B LIMIT (1)) FROM T1");
    // A TOP on one member of a UNION cannot become a trailing LIMIT, because that would limit the
    // whole compound, so the member is wrapped in a derived table named qx_top1.
    row("top in a union member", "SELECT TOP 2 A FROM T UNION ALL SELECT B FROM U ORDER BY 1",
        "SELECT * FROM (SELECT A FROM T LIMIT 2) AS qx_top1 UNION ALL SELECT B FROM U ORDER BY 1",
        "SELECT * FROM (SELECT A FROM T LIMIT 2) AS qx_top1 UNION ALL SELECT B FROM U ORDER BY 1");
    // Bare ORDER BY names take the qualifier they have in the select list, ORDER_STATE becoming
    // A.ORDER_STATE, because ORDER_STATE alone would be ambiguous over the join.
    row("order by names resolve to the select list",
        "SELECT A.UID, A.ORDER_STATE FROM ORDERS A JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID ORDER BY ORDER_STATE, UID DESC",
        "SELECT A.UID, A.ORDER_STATE FROM ORDERS A JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID ORDER BY A.ORDER_STATE, A.UID DESC",
        "SELECT A.UID, A.ORDER_STATE FROM ORDERS A JOIN C_DRIVER C ON A.RIDER_ID=C.D_ID ORDER BY A.ORDER_STATE, A.UID DESC");
    // The N prefix goes and GETDATE becomes the current time nine hours ahead of UTC, truncated to
    // seconds on PostgreSQL; the space in "T (A, B)" is also dropped.
    row("getdate in insert", "INSERT INTO T (A, B) VALUES (N'가', getdate())",
        "INSERT INTO T(A, B) VALUES ('가', strftime('%Y-%m-%d %H:%M:%S', 'now', '+9 hours'))",
        "INSERT INTO T(A, B) VALUES ('가', date_trunc('second', now() AT TIME ZONE 'Asia/Seoul'))");
    // Subtracting a number from GETDATE subtracts days: 1 becomes the modifier (-(1)) || ' days'
    // on SQLite and (-(1)) * interval '1 day' on PostgreSQL.
    row("getdate arithmetic", "SELECT GETDATE() - 1",
        "SELECT strftime('%Y-%m-%d %H:%M:%S', strftime('%Y-%m-%d %H:%M:%S', 'now', '+9 hours'), (-(1)) || ' days')",
        "SELECT (date_trunc('second', now() AT TIME ZONE 'Asia/Seoul') + (-(1)) * interval '1 day')");
    // Style 120 into VARCHAR(10) keeps the first ten characters of the stored text on SQLite; for
    // GETDATE into VARCHAR(19) the formatted current time is already the full 19-character text.
    row("convert style 120", "SELECT CONVERT(VARCHAR(10),WDATE,120), CONVERT(VARCHAR(19), GETDATE(),120)",
        "SELECT substr(WDATE, 1, 10), strftime('%Y-%m-%d %H:%M:%S', 'now', '+9 hours')",
        "SELECT CAST(WDATE AS varchar(10)), "
        "to_char(date_trunc('second', now() AT TIME ZONE 'Asia/Seoul'), 'YYYY-MM-DD HH24:MI:SS')");
    // Without a style these are plain casts, and a length limit on SQLite is applied with substr,
    // since SQLite ignores declared lengths.
    row("convert and cast without style", "SELECT CONVERT(INT, X), CONVERT(VARCHAR, X), CAST(X AS VARCHAR(4))",
        "SELECT CAST(X AS INTEGER), CAST(X AS TEXT), substr(CAST(X AS TEXT), 1, 4)",
        "SELECT CAST(X AS integer), CAST(X AS text), CAST(CAST(X AS text) AS varchar(4))");
    // ISNULL becomes COALESCE.
    row("isnull", "SELECT ISNULL(DE.COMNAME,'') FROM T DE", "SELECT COALESCE(DE.COMNAME, '') FROM T DE",
        "SELECT COALESCE(DE.COMNAME, '') FROM T DE");
    // The N prefix is dropped while the doubled quote inside the literal is kept as written.
    row("unicode literals", "SELECT N'그''s', N'' FROM T", "SELECT '그''s', '' FROM T", "SELECT '그''s', '' FROM T");
    // + becomes || when an operand is a text column, a string literal or a string function such as
    // SUBSTRING; X + 1 and the sum of two COUNT subqueries stay arithmetic.
    row("plus decided by operands",
        "SELECT COMNAME + ' ' + X, X + 1, (SELECT COUNT(UID) FROM A) + (SELECT COUNT(UID) FROM B), "
        "SUBSTRING(X, 1, 2) + X FROM T",
        "SELECT COMNAME || ' ' || X, X + 1, (SELECT COUNT(UID) FROM A) + (SELECT COUNT(UID) FROM B), "
        "substr(X, 1, 2) || X FROM T",
        "SELECT COMNAME || ' ' || X, X + 1, (SELECT COUNT(UID) FROM A) + (SELECT COUNT(UID) FROM B), "
        "substr(CAST(X AS text), 1, 2) || X FROM T");
    // The text-column check looks past the qualifier, so A.NAME counts as text.
    row("qualified text column", "SELECT A.NAME + B.X FROM A, B", "SELECT A.NAME || B.X FROM A, B",
        "SELECT A.NAME || B.X FROM A, B");
    // Evaluation is left to right: NAME || 'x' is grouped first and then added to 1, and
    // PostgreSQL needs the text cast to numeric before it can add.
    row("text then number", "SELECT NAME + 'x' + 1 FROM T", "SELECT (NAME || 'x') + 1 FROM T",
        "SELECT CAST((NAME || 'x') AS numeric) + 1 FROM T");
    // Brackets become double quotes and the dbo prefix is removed in either case; PostgreSQL gets
    // quoted names in lower case.
    row("schema prefix and brackets", "SELECT [Order Id] FROM [dbo].[ORDERS] O, DBO.GOTOWORK G",
        "SELECT \"Order Id\" FROM \"ORDERS\" O, GOTOWORK G", "SELECT \"order id\" FROM \"orders\" O, GOTOWORK G");
    // On PostgreSQL UNICODE becomes ascii over NULLIF(..., ''), and string functions get their
    // argument cast to text.
    row("substring, unicode, floor", "SELECT SUBSTRING(X, 12, 5), UNICODE(X), FLOOR(X) FROM T",
        "SELECT substr(X, 12, 5), unicode(X), FLOOR(X) FROM T",
        "SELECT substr(CAST(X AS text), 12, 5), ascii(NULLIF(CAST(X AS text), '')), FLOOR(X) FROM T");
    // On SQLite a start that may be below 1 is emulated: start 0 with length 3 gives substr(X,
    // max(0,1)=1, max(0+3-1, 0)=2), the first two characters; PostgreSQL passes the start through
    // unchanged.
    row("substring from a computed start", "SELECT SUBSTRING(X, Y, 2) FROM T",
        "SELECT substr(X, max(Y, 1), max((Y) + (2) - max(Y, 1), 0)) FROM T",
        "SELECT substr(CAST(X AS text), Y, 2) FROM T");
    // RIGHT becomes a negative substr start and LEN counts after rtrim, so trailing spaces are not
    // counted.
    row("right, left, len", "SELECT RIGHT(X, 2), LEFT(X, 3), LEN(X) FROM T",
        "SELECT substr(X, -2, 2), substr(X, 1, 3), length(rtrim(X)) FROM T",
        "SELECT right(CAST(X AS text), 2), left(CAST(X AS text), 3), length(rtrim(CAST(X AS text))) FROM T");
    // NOLOCK hints disappear in both forms and !< becomes >=.
    row("table hints", "SELECT A FROM T WITH (NOLOCK) JOIN U (NOLOCK) ON T.A = U.A WHERE A !< 1",
        "SELECT A FROM T JOIN U ON T.A = U.A WHERE A >= 1", "SELECT A FROM T JOIN U ON T.A = U.A WHERE A >= 1");
    // Line comments and block comments are removed, nested block comments included, along with
    // whatever they hide.
    row("comments", "SELECT A -- TOP 1\n FROM /* x /* nested */ GETDATE() */ T", "SELECT A FROM T",
        "SELECT A FROM T");
    // Text inside literals is never rewritten, even when it looks like TOP, GETDATE, + or a
    // comment opener.
    row("literals that look like SQL", "SELECT 'TOP 1', 'a+b', N'GETDATE()', '--x', '/*' FROM T WHERE C = 'it''s'",
        "SELECT 'TOP 1', 'a+b', 'GETDATE()', '--x', '/*' FROM T WHERE C = 'it''s'",
        "SELECT 'TOP 1', 'a+b', 'GETDATE()', '--x', '/*' FROM T WHERE C = 'it''s'");
    // Named parameters pass through untouched.
    row("named parameters", "update category set sort=:sort where uid=:uid",
        "update category set sort=:sort where uid=:uid", "update category set sort=:sort where uid=:uid");
    // One trailing semicolon is dropped.
    row("final semicolon", "SELECT 1;", "SELECT 1", "SELECT 1");
    // A name right before a literal stays apart: E'..' would be an escape string on PostgreSQL.
    row("name before literal", "SELECT E'a\\n'", "SELECT E 'a\\n'", "SELECT E 'a\\n'");
}

// Every row is checked against both dialects.
void TestSqlDialect::rewritesText()
{
    QFETCH(QString, mssql);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgres);
    QCOMPARE(translated(mssql, Dialect::Sqlite), sqlite);
    QCOMPARE(translated(mssql, Dialect::Postgres), postgres);
}

// QByteArray rather than QString, so rows can hold invalid UTF-8 and an embedded NUL byte.
void TestSqlDialect::rejects_data()
{
    QTest::addColumn<QByteArray>("mssql");
    QTest::addColumn<QString>("error");
    QTest::newRow("unterminated literal") << QByteArray("SELECT 'abc FROM T") << "unterminated string literal";
    // The final '' reads as an escaped quote, so the literal is never closed.
    QTest::newRow("literal ending in a doubled quote") << QByteArray("SELECT N'it''") << "unterminated string literal";
    QTest::newRow("unterminated comment") << QByteArray("SELECT 1 /* /* */") << "unterminated comment";
    QTest::newRow("unterminated bracket") << QByteArray("SELECT [A FROM T") << "unterminated quoted name";
    QTest::newRow("missing ')'") << QByteArray("SELECT COUNT(UID FROM T") << "missing ')'";
    QTest::newRow("extra ')'") << QByteArray("SELECT 1) FROM T") << "unexpected ')'";
    QTest::newRow("two statements") << QByteArray("SELECT 1; DELETE FROM T") << "only one statement";
    // A semicolon counts as a second statement even inside parentheses.
    QTest::newRow("semicolon in parentheses") << QByteArray("SELECT (1;)") << "only one statement";
    QTest::newRow("unknown style") << QByteArray("SELECT CONVERT(VARCHAR(10), WDATE, 103) FROM T")
                                   << "unsupported CONVERT style 103";
    QTest::newRow("style on a number") << QByteArray("SELECT CONVERT(INT, X, 120)") << "only supported for VARCHAR";
    QTest::newRow("unknown target type") << QByteArray("SELECT CAST(X AS DATETIME2)")
                                         << "unsupported conversion to DATETIME2";
    QTest::newRow("bad length") << QByteArray("SELECT CAST(X AS VARCHAR(0))") << "invalid length";
    QTest::newRow("isnull arity") << QByteArray("SELECT ISNULL(A) FROM T") << "ISNULL needs 2 arguments";
    QTest::newRow("top percent") << QByteArray("SELECT TOP 10 PERCENT A FROM T") << "PERCENT";
    QTest::newRow("top outside select") << QByteArray("DELETE TOP (1) FROM T") << "TOP is only supported";
    QTest::newRow("case without end") << QByteArray("SELECT CASE WHEN A=1 THEN 2 FROM T") << "CASE without END";
    QTest::newRow("end without case") << QByteArray("SELECT A END FROM T") << "END without CASE";
    QTest::newRow("variable") << QByteArray("SELECT @X") << "variables are not supported";
    QTest::newRow("empty") << QByteArray(" -- nothing\n") << "empty statement";
    QTest::newRow("hint only") << QByteArray("WITH (NOLOCK)") << "nothing to run";
    // The size is passed explicitly because the const char* constructor would stop at the embedded
    // NUL.
    QTest::newRow("NUL byte") << QByteArray("SELECT 'a\0b'", 13) << "not valid UTF-8";
    QTest::newRow("invalid UTF-8") << QByteArray("SELECT '\xff'") << "not valid UTF-8";
    // 200 levels of parentheses must hit the nesting limit, so that limit lies at or below 200.
    QTest::newRow("too deep") << QByteArray(200, '(') + QByteArray(200, ')') << "nested too deeply";
}

// A failed translation must leave sql empty, and its error only has to contain the expected
// fragment.
void TestSqlDialect::rejects()
{
    QFETCH(QByteArray, mssql);
    QFETCH(QString, error);
    for (Dialect dialect : {Dialect::Sqlite, Dialect::Postgres}) {
        // A string_view with an explicit size carries the embedded NUL through to translate.
        const auto t = translate(std::string_view(mssql.constData(), mssql.size()), dialect, textColumn);
        QVERIFY(!t.ok);
        QVERIFY2(t.sql.empty(), t.sql.c_str());
        QVERIFY2(QString::fromStdString(t.error).contains(error), t.error.c_str());
    }
}

// A row expects a key order when "unordered" is non-empty: the statement without its ORDER BY, the
// zero-based select-list position of the key, and the direction.
void TestSqlDialect::keyOrder_data()
{
    QTest::addColumn<QString>("mssql");
    QTest::addColumn<QString>("unordered"); // empty: the database keeps the ORDER BY
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");

    // A.UID is select position 0 and the order is DESC, so the result is column 0, descending; the
    // unordered text is still fully translated (COALESCE).
    QTest::newRow("qualified, descending")
        << "SELECT A.UID, ISNULL(B.COMNAME,'') FROM ORDERS A LEFT OUTER JOIN C_COMPANY B ON A.STORE_ID=B.COMID "
           "WHERE A.UID > 0 ORDER BY A.UID DESC"
        << "SELECT A.UID, COALESCE(B.COMNAME, '') FROM ORDERS A LEFT OUTER JOIN C_COMPANY B ON A.STORE_ID=B.COMID "
           "WHERE A.UID > 0"
        << 0 << true;
    // UID AS ID sits at position 1, and the hint is dropped in the unordered text as well.
    QTest::newRow("aliased, ascending by default")
        << "SELECT NAME, UID AS ID FROM T WITH (NOLOCK) ORDER BY UID" << "SELECT NAME, UID AS ID FROM T" << 1 << false;
    QTest::newRow("explicit ascending") << "SELECT T.NAME, T.UID FROM T ORDER BY T.UID ASC" << "SELECT T.NAME, T.UID FROM T"
                                        << 1 << false;
    QTest::newRow("key under another name") << "SELECT NAME, UID X FROM T ORDER BY UID" << "SELECT NAME, UID X FROM T" << 1
                                            << false;
    // NAME AS UID makes the ORDER BY name ambiguous, so no key order is reported.
    QTest::newRow("another column named as the key") << "SELECT NAME AS UID, UID FROM T ORDER BY UID" << "" << 0 << false;
    // The key appears twice in the select list, so no single column can be reported.
    QTest::newRow("the key twice, bare") << "SELECT UID, A.UID FROM T A ORDER BY UID" << "" << 0 << false;
    QTest::newRow("not a key") << "SELECT UID, NAME FROM T ORDER BY NAME" << "" << 0 << false;
    QTest::newRow("two terms") << "SELECT UID, NAME FROM T ORDER BY UID, NAME" << "" << 0 << false;
    QTest::newRow("an expression") << "SELECT UID FROM T ORDER BY UID + 1" << "" << 0 << false;
    QTest::newRow("not selected") << "SELECT NAME FROM T ORDER BY UID" << "" << 0 << false;
    // The key predicate sees only the column name, so B.UID qualifies at position 1.
    QTest::newRow("other table's key") << "SELECT A.UID, B.UID FROM A, B ORDER BY B.UID" << "SELECT A.UID, B.UID FROM A, B"
                                       << 1 << false;
    QTest::newRow("selected in an expression") << "SELECT UID + 0 FROM T ORDER BY UID" << "" << 0 << false;
    // After a star the position of a named column cannot be known, so nothing is reported.
    QTest::newRow("after a star") << "SELECT *, UID FROM T ORDER BY UID" << "" << 0 << false;
    QTest::newRow("after a table's star") << "SELECT A.*, A.UID FROM T A ORDER BY A.UID" << "" << 0 << false;
    // TOP chooses its rows by the order, so the ORDER BY must stay in the statement.
    QTest::newRow("TOP needs the order") << "SELECT TOP 5 UID FROM T ORDER BY UID DESC" << "" << 0 << false;
    QTest::newRow("UNION") << "SELECT UID FROM T UNION SELECT UID FROM U ORDER BY UID" << "" << 0 << false;
    QTest::newRow("INTO") << "SELECT UID INTO T2 FROM T ORDER BY UID" << "" << 0 << false;
    QTest::newRow("order inside a subquery only")
        << "SELECT X.UID FROM (SELECT TOP 3 UID FROM T ORDER BY UID) X" << "" << 0 << false;
    QTest::newRow("no ORDER BY") << "SELECT UID FROM T" << "" << 0 << false;
}

// The key predicate is passed as the first option member; each dialect must agree on whether a key
// order exists and on its parts.
void TestSqlDialect::keyOrder()
{
    QFETCH(QString, mssql);
    QFETCH(QString, unordered);
    QFETCH(int, column);
    QFETCH(bool, descending);
    for (const Dialect dialect : {Dialect::Sqlite, Dialect::Postgres}) {
        const auto t = translate(mssql.toStdString(), dialect, textColumn, {keyColumn});
        QVERIFY2(t.ok, t.error.c_str());
        QCOMPARE(t.keyOrder.has_value(), !unordered.isEmpty());
        if (!t.keyOrder)
            continue;
        QCOMPARE(QString::fromStdString(t.keyOrder->unorderedSql), unordered);
        QCOMPARE(t.keyOrder->column, column);
        QCOMPARE(t.keyOrder->descending, descending);
    }
    // Without a key predicate no key order is ever reported.
    QVERIFY(!translate(mssql.toStdString(), Dialect::Sqlite, textColumn).keyOrder); // only when asked
}

// Cuts replace a style 120 conversion of a plain column in the top-level select list with the bare
// column, aliased QX_CUT_<position>, and report position and length so the characters can be cut
// after the query.
void TestSqlDialect::columnCuts_data()
{
    QTest::addColumn<QString>("mssql");
    QTest::addColumn<QString>("sqlite"); // empty: SQLite cuts as it stands
    QTest::addColumn<QStringList>("cuts"); // "place:characters"

    // Position 0 (A.UID) is not a conversion; VARCHAR(19), VARCHAR(10), and VARCHAR with style 20
    // and no length give cuts 1:19, 2:10 and 3:19.
    QTest::newRow("date-times of the board")
        << "SELECT A.UID, CONVERT(VARCHAR(19), A.WDATE, 120),CONVERT(VARCHAR(10),WDATE,120) , CONVERT(VARCHAR, [X], 20) "
           "FROM ORDERS A WHERE A.UID > 0 ORDER BY A.UID DESC"
        << "SELECT A.UID, A.WDATE AS QX_CUT_1,WDATE AS QX_CUT_2 , \"X\" AS QX_CUT_3 FROM ORDERS A WHERE A.UID > 0 "
           "ORDER BY A.UID DESC"
        << QStringList{"1:19", "2:10", "3:19"};
    // A length over 19 is capped at 19, the length of a style 120 date-time; the TOP still becomes
    // LIMIT 3.
    QTest::newRow("longer than a date-time keeps its 19")
        << "SELECT TOP 3 CONVERT(NVARCHAR(30), NAME, 120) FROM T" << "SELECT NAME AS QX_CUT_0 FROM T LIMIT 3"
        << QStringList{"0:19"};
    // Every row from here gives no cuts, and SQLite gets its ordinary translation.
    QTest::newRow("aliased") << "SELECT CONVERT(VARCHAR(10), WDATE, 120) D FROM T" << "" << QStringList();
    QTest::newRow("in an expression") << "SELECT CONVERT(VARCHAR(10), WDATE, 120) + 'x' FROM T" << "" << QStringList();
    QTest::newRow("of an expression") << "SELECT CONVERT(VARCHAR(10), GETDATE(), 120), CONVERT(VARCHAR(3), X + 1, 120) FROM T"
                                      << "" << QStringList();
    QTest::newRow("another style or type") << "SELECT CONVERT(VARCHAR(10), X), CONVERT(INT, X), CAST(X AS VARCHAR(3)) FROM T"
                                           << "" << QStringList();
    QTest::newRow("DISTINCT") << "SELECT DISTINCT CONVERT(VARCHAR(10), WDATE, 120) FROM T" << "" << QStringList();
    QTest::newRow("GROUP BY") << "SELECT CONVERT(VARCHAR(10), WDATE, 120), COUNT(*) FROM T GROUP BY CONVERT(VARCHAR(10), WDATE, 120)"
                              << "" << QStringList();
    QTest::newRow("UNION") << "SELECT CONVERT(VARCHAR(10), WDATE, 120) FROM T UNION SELECT NAME FROM U" << ""
                           << QStringList();
    QTest::newRow("INTO") << "SELECT CONVERT(VARCHAR(10), WDATE, 120) INTO T2 FROM T" << "" << QStringList();
    QTest::newRow("a star") << "SELECT *, CONVERT(VARCHAR(10), WDATE, 120) FROM T" << "" << QStringList();
    QTest::newRow("in a subquery only")
        << "SELECT X.D FROM (SELECT CONVERT(VARCHAR(10), WDATE, 120) AS D FROM T) X" << "" << QStringList();
    QTest::newRow("not a select") << "UPDATE T SET D = CONVERT(VARCHAR(10), WDATE, 120)" << "" << QStringList();
}

// The options {keyColumn, true} ask for key order and cuts together.
void TestSqlDialect::columnCuts()
{
    QFETCH(QString, mssql);
    QFETCH(QString, sqlite);
    QFETCH(QStringList, cuts);
    const auto t = translate(mssql.toStdString(), Dialect::Sqlite, textColumn, {keyColumn, true});
    QVERIFY2(t.ok, t.error.c_str());
    QStringList taken;
    for (const qx::sql::ColumnCut &cut : t.cuts)
        taken << QStringLiteral("%1:%2").arg(cut.column).arg(cut.length);
    QCOMPARE(taken, cuts);
    // An empty expectation means the output equals the plain SQLite translation.
    QCOMPARE(QString::fromStdString(t.sql), sqlite.isEmpty() ? translated(mssql, Dialect::Sqlite) : sqlite);
    // The unordered statement is this statement minus its ORDER BY, so it must begin with the same
    // text.
    if (t.keyOrder) // the key order's statement has the same select list
        QVERIFY(t.sql.starts_with(t.keyOrder->unorderedSql));
    // PostgreSQL never gets cuts, and SQLite gets them only when the second option member is true.
    QVERIFY(translate(mssql.toStdString(), Dialect::Postgres, textColumn, {keyColumn, true}).cuts.empty());
    QVERIFY(translate(mssql.toStdString(), Dialect::Sqlite, textColumn, {keyColumn}).cuts.empty()); // only when asked
}

// Only trailing spaces differ: 1,048,576 bytes are accepted and 1,048,584 refused, so the size
// limit lies between them.
void TestSqlDialect::rejectsOversizedStatement()
{
    const std::string padded = "SELECT 1" + std::string(1024 * 1024, ' ');
    QVERIFY(!translate(padded, Dialect::Sqlite).ok);
    QVERIFY(translate(padded.substr(0, 1024 * 1024), Dialect::Sqlite).ok);
}

// The statements of the programs, kept as the fuzzer's seed corpus.
void TestSqlDialect::translatesEveryProgramStatement()
{
    // The directory comes from the build as QX_SQL_CORPUS_DIR.
    const QDir corpus(QStringLiteral(QX_SQL_CORPUS_DIR));
    const QStringList files = corpus.entryList({"*.sql"}, QDir::Files);
    // At least twelve files are required so that a wrong or empty directory cannot pass with no
    // statements checked.
    QVERIFY(files.size() >= 12);
    for (const QString &name : files) {
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray sql = file.readAll();
        for (Dialect dialect : {Dialect::Sqlite, Dialect::Postgres}) {
            // Each file is one statement, and it must translate on both dialects.
            const auto t = translate(sql.toStdString(), dialect, textColumn);
            QVERIFY2(t.ok, qPrintable(name + ": " + QString::fromStdString(t.error)));
        }
    }
}

// With binding on, literals become numbered ?n parameters, and "bound" lists their values in order
// through describe.
void TestSqlDialect::bindsLiterals_data()
{
    QTest::addColumn<QString>("mssql");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QStringList>("bound");

    // 007 binds as integer 7, the N literal is decoded to O'Neil 홍, and 2.35 and 1e3 bind as
    // reals.
    QTest::newRow("text, integer, real")
        << "SELECT CODE FROM T WHERE NAME = N'O''Neil 홍' AND NUM = 007 AND R < 2.35 AND S > 1e3"
        << "SELECT CODE FROM T WHERE NAME = ?1 AND NUM = ?2 AND R < ?3 AND S > ?4"
        << QStringList{"t:O'Neil 홍", "i:7", "r:2.3500000000000001", "r:1000"};
    // The minus sign stays in the text and only the magnitude is bound.
    QTest::newRow("negative number") << "SELECT -5, NUM - -2 FROM T" << "SELECT -?1, NUM - -?2 FROM T"
                                     << QStringList{"i:5", "i:2"};
    QTest::newRow("IN list and LIKE") << "SELECT 1 FROM T WHERE CODE IN ('a', 'b') AND NAME LIKE '%x_'"
                                      << "SELECT ?1 FROM T WHERE CODE IN (?2, ?3) AND NAME LIKE ?4"
                                      << QStringList{"i:1", "t:a", "t:b", "t:%x_"};
    // The ordinals 1 and 2 in GROUP BY and ORDER BY are column positions, not values, so they stay
    // in the text.
    QTest::newRow("places in ORDER BY and GROUP BY stay")
        << "SELECT CODE, COUNT(*) FROM T WHERE NUM > 0 GROUP BY 1 HAVING COUNT(*) > 1 ORDER BY 2 DESC, 1"
        << "SELECT CODE, COUNT(*) FROM T WHERE NUM > ?1 GROUP BY 1 HAVING COUNT(*) > 1 ORDER BY 2 DESC, 1"
        << QStringList{"i:0"};
    // The numbers of TOP stay as LIMIT while the subquery's comparison value is bound.
    QTest::newRow("TOP stays, its subquery's values go")
        << "SELECT TOP 3 CODE FROM T WHERE NUM IN (SELECT TOP 1 N FROM NUMS WHERE N > 2 ORDER BY N)"
        << "SELECT CODE FROM T WHERE NUM IN (SELECT N FROM NUMS WHERE N > ?1 ORDER BY N LIMIT 1) LIMIT 3"
        << QStringList{"i:2"};
    // The SQLite start emulation repeats the start, so ?1 appears three times but is bound only
    // once.
    QTest::newRow("a value used twice") << "SELECT SUBSTRING(NAME, 0, 3) FROM T"
                                        << "SELECT substr(NAME, max(?1, 1), max((?1) + (?2) - max(?1, 1), 0)) FROM T"
                                        << QStringList{"i:0", "i:3"};
    QTest::newRow("conversion lengths and styles stay")
        << "SELECT CONVERT(VARCHAR(10), WDATE, 120) FROM T WHERE WDATE > GETDATE() - 1"
        << "SELECT substr(WDATE, 1, 10) FROM T WHERE WDATE > strftime('%Y-%m-%d %H:%M:%S', "
           "strftime('%Y-%m-%d %H:%M:%S', 'now', '+9 hours'), (-(?1)) || ' days')"
        << QStringList{"i:1"};
    // The minus sign is kept apart from the digits, and 9223372036854775808 does not fit a 64-bit
    // integer, so that literal stays as text; 9223372036854775807 fits and is bound.
    QTest::newRow("integer past 64 bits stays") << "SELECT -9223372036854775808, 9223372036854775807"
                                                << "SELECT -9223372036854775808, ?1"
                                                << QStringList{"i:9223372036854775807"};
    // When the text already has a ? placeholder, nothing is bound, not even the literal 'x'.
    QTest::newRow("the text's own placeholder: nothing bound") << "SELECT CODE FROM T WHERE NUM = ? AND NAME = 'x'"
                                                               << "SELECT CODE FROM T WHERE NUM = ? AND NAME = 'x'"
                                                               << QStringList();
    QTest::newRow("a table's definition: nothing bound") << "CREATE TABLE X (A VARCHAR(10) DEFAULT 'x')"
                                                         << "CREATE TABLE X(A VARCHAR(10) DEFAULT 'x')" << QStringList();
}

// Options {{}, false, true}: no key predicate, no cuts, bind literals.
void TestSqlDialect::bindsLiterals()
{
    QFETCH(QString, mssql);
    QFETCH(QString, sqlite);
    QFETCH(QStringList, bound);
    const auto t = translate(mssql.toStdString(), Dialect::Sqlite, textColumn, {{}, false, true});
    QVERIFY2(t.ok, t.error.c_str());
    QCOMPARE(QString::fromStdString(t.sql), sqlite);
    QStringList values;
    for (const qx::sql::BoundValue &value : t.bound)
        values << describe(value);
    QCOMPARE(values, bound);
    // PostgreSQL never binds, and without the flag SQLite output equals the plain translation.
    QVERIFY(translate(mssql.toStdString(), Dialect::Postgres, textColumn, {{}, false, true}).bound.empty());
    QCOMPARE(QString::fromStdString(translate(mssql.toStdString(), Dialect::Sqlite, textColumn).sql),
             translated(mssql, Dialect::Sqlite)); // only when asked
}

// The same rows as valuesOnSqlite, so both paths must produce the same values.
void TestSqlDialect::valuesOnSqliteWithBoundLiterals_data()
{
    qx::sql::test::addValueCases();
}

// The same values with the literals bound, through the statement runner
// the middleware uses.
void TestSqlDialect::valuesOnSqliteWithBoundLiterals()
{
    QFETCH(QString, mssql);
    QFETCH(QString, expected);
    // fixtureTextColumn is used here because the fixture's text columns differ from the ones
    // textColumn knows.
    const auto t = translate(mssql.toStdString(), Dialect::Sqlite, qx::sql::test::fixtureTextColumn, {{}, false, true});
    QVERIFY2(t.ok, t.error.c_str());
    QString error;
    const auto statement = qx::db::SqliteStatement::prepare(qx::db::sqliteHandle(m_db), t.sql, {}, &error);
    QVERIFY2(statement, qPrintable(error));
    const qx::db::QueryResult result = statement->run({}, t.bound);
    QVERIFY2(result.ok, qPrintable(result.errorMessage));
    QStringList values;
    for (qsizetype row = 0; row < result.rows.size(); ++row)
        values << QString::fromUtf8(result.rows.cell(row, 0));
    // First-column values joined with commas, the same form firstColumn produces for
    // checkValueCase.
    QCOMPARE(values.join(QLatin1Char(',')), expected);
}

void TestSqlDialect::valuesOnSqlite_data()
{
    qx::sql::test::addValueCases();
}

// Translated with the literals left inline and run through QSqlQuery.
void TestSqlDialect::valuesOnSqlite()
{
    qx::sql::test::checkValueCase(m_db, Dialect::Sqlite);
}

// Compares the translated GETDATE with the current time nine hours ahead of UTC.
void TestSqlDialect::koreanTimeOnSqlite()
{
    qx::sql::test::checkKoreanNow(m_db, Dialect::Sqlite);
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestSqlDialect)
#include "test_sql_dialect.moc"
