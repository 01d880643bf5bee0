// Statement shapes: the same screen statement with other values has one
// fingerprint, another statement another; identity values are read where a
// statement compares or writes them; what must never run is refused.
#include "servers/db/dialect/sql_shape.h"

#include <QtTest>

using namespace qx::sql;


namespace {

// Folds a failed shape into text beginning with "error: ", so one QCOMPARE can compare two results
// whether or not they shaped.
QString fingerprint(const QString &sql)
{
    const StatementShape shape = shapeOf(sql.toStdString());
    return shape.ok ? QString::fromStdString(shape.fingerprint) : QStringLiteral("error: ") + QString::fromStdString(shape.error);
}

// Each identity value shapeOf reads becomes "COLUMN=value" in the order shapeOf reports it. The
// expected lists below compare in order, so they fix that order too.
QStringList columnValues(const QString &sql)
{
    QStringList texts;
    for (const ColumnValue &value : shapeOf(sql.toStdString()).columnValues)
        texts << QString::fromStdString(value.column + "=" + value.value);
    return texts;
}

} // namespace

class TestSqlShape : public QObject {
    Q_OBJECT
private slots:
    // Each pair differs only in literal values, spacing, letter case, N'' prefixes, IN-list length
    // or the TOP count, none of which may change the fingerprint.
    void sameShapeWhateverTheValues_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("text values") << "SELECT PRICE FROM C_COMPANY WHERE COMID='demo01'"
                                     << "SELECT PRICE FROM C_COMPANY WHERE COMID='demo05'";
        QTest::newRow("spacing and case") << "SELECT PRICE FROM C_COMPANY WHERE COMID='demo01'"
                                          << "select  price\nfrom c_company where comid = 'x'";
        QTest::newRow("numbers and N'' text") << "UPDATE ORDERS SET MEMO=N'가나' WHERE UID = 12"
                                              << "UPDATE ORDERS SET MEMO='다' WHERE UID = 7";
        QTest::newRow("IN lists of any length") << "SELECT UID FROM ORDERS WHERE AGENCY_ID IN ('a')"
                                                << "SELECT UID FROM ORDERS WHERE AGENCY_ID IN ('a', 'b', 'c')";
        QTest::newRow("a quote inside a value") << "SELECT UID FROM C_DRIVER WHERE D_NAME='O''Brien'"
                                                << "SELECT UID FROM C_DRIVER WHERE D_NAME='x'";
        QTest::newRow("TOP count") << "SELECT TOP 1 UID FROM ORDERS" << "SELECT TOP 50 UID FROM ORDERS";
    }
    void sameShapeWhateverTheValues()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Two statements that both fail would give the same error text and pass the comparison;
        // this guard keeps that from counting as a match.
        QVERIFY(!fingerprint(a).startsWith(QLatin1String("error")));
        QCOMPARE(fingerprint(a), fingerprint(b));
    }

    // Each second statement changes structure rather than a value. For example, adding OR 1=1 adds
    // a condition, so it must change the fingerprint even though it only adds literals.
    void otherStatementsHaveOtherShapes_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("another condition") << "SELECT PASSWD FROM C_COMPANY WHERE COMID='demo01'"
                                           << "SELECT PASSWD FROM C_COMPANY WHERE COMID='demo01' OR 1=1";
        QTest::newRow("another column") << "SELECT PRICE FROM C_COMPANY WHERE COMID='a'"
                                        << "SELECT PASSWD FROM C_COMPANY WHERE COMID='a'";
        QTest::newRow("another table") << "SELECT PRICE FROM C_COMPANY WHERE COMID='a'"
                                       << "SELECT PRICE FROM C_ENTERPRISE WHERE COMID='a'";
        QTest::newRow("a literal list is not a subquery") << "SELECT UID FROM ORDERS WHERE STORE_ID IN ('a')"
                                                          << "SELECT UID FROM ORDERS WHERE STORE_ID IN (SELECT COMID FROM C_COMPANY)";
        // STORE_ID=STORE_ID compares a column with itself, so a column reference must not be
        // folded like a literal.
        QTest::newRow("a value is not a column") << "SELECT UID FROM ORDERS WHERE STORE_ID='a'"
                                                 << "SELECT UID FROM ORDERS WHERE STORE_ID=STORE_ID";
    }
    void otherStatementsHaveOtherShapes()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(fingerprint(a) != fingerprint(b));
    }

    // Only literals compared with or written to a named column are read. Table qualifiers (A.) and
    // N'' prefixes are dropped, and a doubled quote comes back single: 'a''b' gives D_CATE=a'b. In
    // the subquery row, G_TIME and G_USERID are compared with subqueries, so only COMID=demo01 is
    // read. In the INSERT row, GETDATE() gives no value for WDATE.
    void identityValuesAreRead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("qualified column") << "SELECT 1 FROM C_COMPANY A WHERE A.COMID='demo01' AND A.PASSWD='1234'"
                                          << QStringList{"COMID=demo01", "PASSWD=1234"};
        QTest::newRow("value on the left") << "SELECT 1 FROM ORDERS A WHERE 'demo02' = A.STORE_ID"
                                           << QStringList{"STORE_ID=demo02"};
        QTest::newRow("IN list") << "SELECT 1 FROM ORDERS WHERE AGENCY_ID IN ('admin01', N'admin02')"
                                 << QStringList{"AGENCY_ID=admin01", "AGENCY_ID=admin02"};
        QTest::newRow("inside a subquery") << "SELECT G_USERID FROM C_ENTERPRISE_GROUP WHERE G_TIME IN (SELECT G_TIME FROM "
                                              "C_ENTERPRISE_GROUP WHERE G_USERID IN (SELECT CATE FROM C_COMPANY WHERE COMID='demo01'))"
                                           << QStringList{"COMID=demo01"};
        // SET values and the WHERE value come out in statement order, and the number 3 is reported
        // as the text 3.
        QTest::newRow("UPDATE SET") << "UPDATE ORDERS SET RIDER_ID='rider07', ORDER_STATE='5' WHERE UID = 3"
                                    << QStringList{"RIDER_ID=rider07", "ORDER_STATE=5", "UID=3"};
        QTest::newRow("INSERT columns") << "INSERT INTO ORDERS (SOLE_AGENCY_ID, STORE_ID, WDATE) VALUES ('qxsole', 'demo01', GETDATE())"
                                        << QStringList{"SOLE_AGENCY_ID=qxsole", "STORE_ID=demo01"};
        QTest::newRow("INSERT written as a call") << "INSERT INTO ORDERS_COMPULSION(ORDERS_UID, RIDER_ID) values('5', 'rider01')"
                                                  << QStringList{"ORDERS_UID=5", "RIDER_ID=rider01"};
        QTest::newRow("doubled quote") << "SELECT 1 FROM C_DRIVER WHERE D_CATE='a''b'" << QStringList{"D_CATE=a'b"};
    }
    void identityValuesAreRead()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, values);
        QCOMPARE(columnValues(sql), values);
    }

    void neverRunStatementsAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("DROP") << "DROP TABLE ORDERS";
        QTest::newRow("CREATE") << "CREATE TABLE X (A INT)";
        QTest::newRow("ALTER") << "ALTER TABLE ORDERS ADD X INT";
        QTest::newRow("ATTACH") << "ATTACH DATABASE '/tmp/x.db' AS x";
        QTest::newRow("DETACH") << "DETACH DATABASE x";
        QTest::newRow("PRAGMA") << "PRAGMA writable_schema=1";
        QTest::newRow("VACUUM INTO") << "VACUUM INTO '/srv/www/update/QX_ADM.exe'";
        QTest::newRow("SELECT INTO") << "SELECT * INTO COPY_OF_ORDERS FROM ORDERS";
        QTest::newRow("file function") << "SELECT pg_read_file('/etc/passwd')";
        QTest::newRow("extension") << "SELECT load_extension('/tmp/evil.so')";
        QTest::newRow("pragma table") << "SELECT name FROM pragma_table_info('ORDERS')";
        QTest::newRow("large object") << "SELECT lo_export(1, '/tmp/x')";
        QTest::newRow("transaction") << "BEGIN TRANSACTION";
    }
    void neverRunStatementsAreRefused()
    {
        QFETCH(QString, sql);
        const StatementShape shape = shapeOf(sql.toStdString());
        // A row passes if the statement fails to shape or shapes with a refusal. The message
        // prints the shape text, so an admitted statement shows how it was read.
        QVERIFY2(!shape.ok || !shape.refusal.empty(), shape.text.c_str());
    }

    // A lone trailing semicolon still leaves one statement. A semicolon followed by a second
    // statement leaves the whole text without a shape.
    void moreThanOneStatementHasNoShape()
    {
        QVERIFY(!shapeOf("SELECT 1 FROM ORDERS; DROP TABLE ORDERS").ok);
        QVERIFY(shapeOf("SELECT UID FROM ORDERS;").ok);
    }

    // Each kind of statement the programs send (select, insert, update, delete) must shape without
    // a refusal and yield a 16-character fingerprint.
    void programStatementsAreAccepted()
    {
        for (const char *sql : {"SELECT PRICE FROM C_COMPANY WHERE COMID='demo01'",
                                "INSERT INTO RIDER_COMPLAINT(RIDER_ID, WDATE, MSG) VALUES('rider03', '2026-01-01', 'x')",
                                "UPDATE ORDERS SET ORDER_BUY_CASH='1', MDATE = GETDATE() WHERE UID = 5",
                                "DELETE FROM RIDER_COMPLAINT WHERE UID = 1"}) {
            const StatementShape shape = shapeOf(sql);
            QVERIFY2(shape.ok && shape.refusal.empty(), sql);
            QCOMPARE(shape.fingerprint.size(), size_t(16));
        }
    }

    // The server puts the stored hash in place of a login's typed password.
    void comparedLiteralIsReplaced_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        // In the expected column, an empty string means withComparedLiteral must return no value.
        QTest::addColumn<QString>("expected"); // empty: no replacement
        // The new value is written as a quoted literal with its own quote doubled ($h' becomes
        // '$h'''), while the other literals stay as written.
        QTest::newRow("qualified") << "SELECT 1 FROM C_COMPANY A WHERE A.COMID='x' AND A.PASSWD='1234' AND A.CSTATE='0403'"
                                   << "$h'" << "SELECT 1 FROM C_COMPANY A WHERE A.COMID='x' AND A.PASSWD='$h''' AND A.CSTATE='0403'";
        // An N'' literal is replaced by a plain quoted one.
        QTest::newRow("bare, unicode literal") << "SELECT 1 FROM T WHERE PASSWD=N'it''s'" << "h"
                                               << "SELECT 1 FROM T WHERE PASSWD='h'";
        // PASSWD appearing inside another literal's text is not a comparison, so only the real one
        // is replaced.
        QTest::newRow("name inside another literal") << "SELECT 1 FROM T WHERE COMID='PASSWD=''a''' AND PASSWD='b'" << "h"
                                                     << "SELECT 1 FROM T WHERE COMID='PASSWD=''a''' AND PASSWD='h'";
        // If there is no single text literal compared with PASSWD (compared twice, not compared,
        // or compared with a number), nothing is replaced.
        QTest::newRow("compared twice") << "SELECT 1 FROM T WHERE PASSWD='a' OR PASSWD='b'" << "h" << "";
        QTest::newRow("not compared") << "SELECT PASSWD FROM T WHERE COMID='a'" << "h" << "";
        QTest::newRow("compared with a number") << "SELECT 1 FROM T WHERE PASSWD=1" << "h" << "";
    }
    void comparedLiteralIsReplaced()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const std::optional<std::string> out =
            qx::sql::withComparedLiteral(sql.toStdString(), "PASSWD", value.toStdString());
        // The presence of a result must match whether a replacement was expected; the text is
        // compared only when one was.
        QCOMPARE(out.has_value(), !expected.isEmpty());
        if (out)
            QCOMPARE(QString::fromStdString(*out), expected);
    }
};

QTEST_GUILESS_MAIN(TestSqlShape)
#include "test_sql_shape.moc"
