// The executor's answers: values as the clients parse them, identical on
// both backends, and failures reported with a code and the database's text.
#include "db_test_support.h"

#include "servers/db/schema.h"

#include <QThread>
#include <QtTest>

using namespace qx::db;

// One database and one executor serve the whole suite, and `init` resets three tables to a single
// demo01 order before each case. Cases send statement text through `CentralDb::run` and check the
// fields of `QueryResult`: `ok`, `errorCode`, `errorMessage`, `rows` and `rowsAffected`. Cases
// that exercise one backend's behaviour skip themselves on the other.
class TestCentralDb : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<CentralDb> m_central;

    // Every statement here goes through the suite's shared executor; cases that need a second
    // connection open one themselves.
    QueryResult run(const QString &sql) { return m_central->run(sql); }

private slots:
    // One database for the whole suite; each case starts from the same rows.
    void initTestCase()
    {
        QX_OPEN_CENTRAL_DB(m_db, m_central);
        // The executor must report the same backend as the database it was opened on.
        QCOMPARE(m_central->backend(), m_db->backend());
    }

    void init()
    {
        // Clears the tables cases write into; C_COMPANY_COUNT is not in the list and is cleaned by
        // the case that fills it.
        for (const char *table : {"ORDERS", "C_COMPANY", "RIDER_COMPLAINT"})
            QVERIFY(run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).ok);
        // The one row every case starts from: a leap-day time, a real length, and a PRODUCT_FEE of
        // 12345678901, above the 32-bit maximum of 2147483647. Columns left out stay NULL or take
        // their defaults.
        const QueryResult r = run(QStringLiteral(
            "INSERT INTO ORDERS (STORE_ID, ORDER_STATE, WDATE, ORDER_LENGTH, DELIVERY_FEE, PRODUCT_FEE, EM_TEL) "
            "VALUES ('demo01', 4, '2024-02-29 23:05:09', 2.35, 3500, 12345678901, '010-1234-5678')"));
        QVERIFY2(r.ok, qPrintable(r.errorMessage));
        // "0000" is the success code.
        QCOMPARE(r.errorCode, QStringLiteral("0000"));
        QCOMPARE(r.rowsAffected, 1);
    }

    void cleanupTestCase()
    {
        // The executor is released before the database it runs on.
        m_central.reset();
        m_db.reset();
    }

    void valuesComeBackAsText_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date-time") << "WDATE" << "2024-02-29 23:05:09";
        // PICKUP_TIME and STORE_MEMO were never set, so NULL comes back as empty text.
        // ORDER_BUY_CASH was also left out and reads back as its default "0".
        QTest::newRow("NULL date-time") << "PICKUP_TIME" << "";
        QTest::newRow("real") << "ORDER_LENGTH" << "2.35";
        QTest::newRow("money") << "DELIVERY_FEE" << "3500";
        QTest::newRow("money beyond 32 bits") << "PRODUCT_FEE" << "12345678901";
        QTest::newRow("integer state") << "ORDER_STATE" << "4";
        QTest::newRow("text") << "EM_TEL" << "010-1234-5678";
        QTest::newRow("text default") << "ORDER_BUY_CASH" << "0";
        QTest::newRow("NULL text") << "STORE_MEMO" << "";
    }

    void valuesComeBackAsText()
    {
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const QueryResult r = run(QStringLiteral("SELECT %1 FROM ORDERS WHERE STORE_ID='demo01'").arg(column));
        QVERIFY2(r.ok, qPrintable(r.errorMessage));
        // Exactly one row holding one value; an extra or missing row fails too.
        QCOMPARE(r.rows.toLists(), QList<QStringList>{{expected}});
    }

    void computedNumbersHaveNoExponentNorTrailingZeros_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // Values the database computes rather than stores. Text must not use exponent notation and
        // must not end in zeros after the point: 1e16 reads "10000000000000000", 0.000001 stays as
        // written, and a real 3.0 reads "3".
        QTest::newRow("sum of money") << "SUM(DELIVERY_FEE)" << "3500";
        QTest::newRow("count") << "COUNT(UID)" << "1";
        QTest::newRow("whole real") << "ORDER_LENGTH * 0 + 3" << "3";
        QTest::newRow("tiny real") << "ORDER_LENGTH * 0 + 0.000001" << "0.000001";
        QTest::newRow("large real") << "ORDER_LENGTH * 0 + 1e16" << "10000000000000000";
        QTest::newRow("negative real") << "ORDER_LENGTH * -1" << "-2.35";
        QTest::newRow("comparison") << "ORDER_STATE = 4" << "1";
    }

    void computedNumbersHaveNoExponentNorTrailingZeros()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        const QueryResult r = run(QStringLiteral("SELECT %1 FROM ORDERS").arg(expression));
        QVERIFY2(r.ok, qPrintable(r.errorMessage));
        // `value(0).value(0)` yields empty text when no row comes back, so a missing row fails the
        // comparison instead of crashing.
        QCOMPARE(r.rows.value(0).value(0), expected);
    }

    void emptySelectSucceedsWithoutRows()
    {
        const QueryResult r = run(QStringLiteral("SELECT UID FROM ORDERS WHERE STORE_ID='nobody'"));
        QVERIFY(r.ok);
        QCOMPARE(r.errorCode, QStringLiteral("0000"));
        // A select that matches nothing is still a success with code "0000".
        QVERIFY(r.rows.isEmpty());
    }

    void updateReportsAffectedRows()
    {
        QueryResult r = run(QStringLiteral("UPDATE ORDERS SET ORDER_STATE='9' WHERE STORE_ID='demo01'"));
        QVERIFY(r.ok);
        QCOMPARE(r.rowsAffected, 1);
        // UID -1 matches no row: still a success, with zero rows affected.
        r = run(QStringLiteral("UPDATE ORDERS SET ORDER_STATE='9' WHERE UID = -1"));
        QVERIFY(r.ok);
        QCOMPARE(r.rowsAffected, 0);
    }

    void failingStatementCarriesTheDatabaseMessage_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mentioned");
        QTest::newRow("unknown column") << "SELECT NO_SUCH_COLUMN FROM ORDERS" << "no_such_column";
        QTest::newRow("unknown table") << "SELECT UID FROM NO_SUCH_TABLE" << "no_such_table";
        // Both rows of one statement share a COMID, so the database refuses the insert with its
        // uniqueness error.
        QTest::newRow("duplicate store") << "INSERT INTO C_COMPANY (COMID) VALUES ('dup'), ('dup')" << "unique";
    }

    void failingStatementCarriesTheDatabaseMessage()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mentioned);
        const QueryResult r = run(sql);
        QVERIFY(!r.ok);
        // Failures the database reports carry `kErrorDatabase`; the test only checks that its text
        // names the cause, ignoring case.
        QCOMPARE(r.errorCode, QString::fromLatin1(kErrorDatabase));
        QVERIFY2(r.errorMessage.contains(mentioned, Qt::CaseInsensitive), qPrintable(r.errorMessage));
        // The connection stays usable after a failure.
        QVERIFY(run(QStringLiteral("SELECT UID FROM ORDERS")).ok);
    }

    void textTheDialectRefusesIsNotRun()
    {
        // A NUL would cut the statement short on its way to the database.
        const QueryResult r = run(QStringLiteral("DELETE FROM ORDERS") + QChar(0) + QStringLiteral(" WHERE UID = -1"));
        QVERIFY(!r.ok);
        // `kErrorTranslation` marks text refused before it reaches the database. The count that
        // follows shows nothing ran; a statement cut at the NUL would have been an unconditional
        // DELETE.
        QCOMPARE(r.errorCode, QString::fromLatin1(kErrorTranslation));
        QVERIFY(!r.errorMessage.isEmpty());
        QCOMPARE(run(QStringLiteral("SELECT COUNT(UID) FROM ORDERS")).rows.value(0).value(0), QStringLiteral("1"));
    }

    // Statements are kept prepared per connection; a repeated text must still
    // see what other connections wrote since, and follow the tables it names.
    void repeatedTextFollowsTheDatabase()
    {
        const QString count = QStringLiteral("SELECT COUNT(UID) FROM ORDERS");
        QCOMPARE(run(count).rows.value(0).value(0), QStringLiteral("1"));
        // A second executor on the same database plays the other worker.
        std::unique_ptr<CentralDb> other = m_db->openCentral();
        QVERIFY(other->run(QStringLiteral("INSERT INTO ORDERS (STORE_ID, ORDER_STATE) VALUES ('demo02', 1)")).ok);
        // The repeated text must see the other connection's insert: 1 before, 2 after.
        QCOMPARE(run(count).rows.value(0).value(0), QStringLiteral("2"));

        // The table does not exist yet, so this first run fails with a database error.
        const QString later = QStringLiteral("SELECT * FROM QX_LATER");
        QCOMPARE(run(later).errorCode, QString::fromLatin1(kErrorDatabase));
        QVERIFY(other->run(QStringLiteral("CREATE TABLE QX_LATER (A INTEGER)")).ok);
        QVERIFY(other->run(QStringLiteral("INSERT INTO QX_LATER (A) VALUES (7)")).ok);
        // The same text then follows the table through creation, a new column (two values per
        // row), and removal (an error again).
        QCOMPARE(run(later).rows.toLists(), QList<QStringList>{{"7"}});
        QVERIFY(other->run(QStringLiteral("ALTER TABLE QX_LATER ADD COLUMN B VARCHAR(10)")).ok);
        QVERIFY(other->run(QStringLiteral("UPDATE QX_LATER SET B = 'x'")).ok);
        QCOMPARE(run(later).rows.toLists(), (QList<QStringList>{{"7", "x"}}));
        QVERIFY(other->run(QStringLiteral("DROP TABLE QX_LATER")).ok);
        QCOMPARE(run(later).errorCode, QString::fromLatin1(kErrorDatabase));
    }

    // A statement ordered by a row key gives the order the database gives
    // for the same key as an expression, which the database always orders
    // itself: by number ("9" before "10"), and with a NULL key from an outer
    // join where that database puts NULLs.
    void keyOrderIsTheDatabasesOrder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("direction");
        // A.UID is unique per order. B.UID comes from the outer join and is NULL for every store
        // without a C_COMPANY row.
        QTest::newRow("order key, newest first") << "A.UID" << "DESC";
        QTest::newRow("order key, oldest first") << "A.UID" << "ASC";
        QTest::newRow("store key with gaps, NULL first or last") << "B.UID" << "";
    }

    void keyOrderIsTheDatabasesOrder()
    {
        QFETCH(QString, key);
        QFETCH(QString, direction);
        // Only s3 and s7 get a company row.
        QVERIFY(run(QStringLiteral("INSERT INTO C_COMPANY (COMID) VALUES ('s3'), ('s7')")).ok);
        // i % 8 for i = 1..11 gives s1..s7, then s0, s1, s2 and s3. With demo01 that makes 12
        // orders, of which 3 (two for s3, one for s7) have a non-NULL B.UID. UIDs run past 9, so
        // ordering as text would differ from ordering by number.
        for (int i = 1; i <= 11; ++i) {
            const QString store = QStringLiteral("s%1").arg(i % 8);
            QVERIFY(run(QStringLiteral("INSERT INTO ORDERS (STORE_ID, ORDER_STATE) VALUES ('%1', 1)").arg(store)).ok);
        }
        const QString select = QStringLiteral("SELECT %1, A.UID, A.STORE_ID FROM ORDERS A LEFT OUTER JOIN C_COMPANY B "
                                              "ON A.STORE_ID=B.COMID ORDER BY %2 %3");
        // The same select, ordered once by the key itself and once by "key + 0", an expression the
        // database orders on its own.
        const QueryResult byKey = run(select.arg(key, key, direction));
        const QueryResult byDatabase = run(select.arg(key, key + QStringLiteral(" + 0"), direction));
        QVERIFY2(byKey.ok && byDatabase.ok, qPrintable(byKey.errorMessage + byDatabase.errorMessage));
        QCOMPARE(byKey.rows.size(), 12);
        const auto keys = [](const RowSet &rows) {
            QStringList column;
            for (const QStringList &row : rows)
                column << row.first();
            return column;
        };
        // Only the key column is compared, because rows with equal keys (the NULLs, or s3's two
        // orders) may come in any order.
        QCOMPARE(keys(byKey.rows), keys(byDatabase.rows));
        if (key == QStringLiteral("A.UID"))
            QCOMPARE(byKey.rows.toLists(), byDatabase.rows.toLists()); // unique keys: whole rows agree
        else
            QVERIFY(keys(byKey.rows).contains(QString()));
    }

    // A select item the reader cuts keeps what the database's own cut keeps
    // (the aliased twin of each item is cut by the database).
    void cutColumnsMatchTheDatabasesCut()
    {
        // The first row has a four-character Korean store id, a time with milliseconds and a NULL
        // phone number. The second has the short id "ab" and a negative state.
        QVERIFY(run(QStringLiteral("INSERT INTO ORDERS (STORE_ID, ORDER_STATE, WDATE, ORDER_LENGTH, EM_TEL) VALUES "
                                   "('가나다라', 123456, '2024-01-05 09:07:33.125', 100.0, NULL), "
                                   "('ab', -7, '2024-01-05 09:07:33', 0.1, '010-1234-5678')"))
                    .ok);
        QStringList items;
        // Each CONVERT item is followed by the same item under an alias, so even columns hold the
        // reader's cut and odd columns the database's own cut.
        for (const char *item : {"CONVERT(VARCHAR(10), WDATE, 120)", "CONVERT(VARCHAR(19), A.WDATE, 120)",
                                 "CONVERT(VARCHAR(2), STORE_ID, 120)", "CONVERT(VARCHAR(3), ORDER_STATE, 120)",
                                 "CONVERT(VARCHAR(4), ORDER_LENGTH, 120)", "CONVERT(VARCHAR, EM_TEL, 20)"})
            items << QLatin1String(item) << QStringLiteral("%1 AS DB%2").arg(QLatin1String(item)).arg(items.size());
        const QueryResult r = run(QStringLiteral("SELECT %1 FROM ORDERS A ORDER BY A.UID").arg(items.join(", ")));
        QVERIFY2(r.ok, qPrintable(r.errorMessage));
        QCOMPARE(r.rows.size(), 3);
        for (const QStringList &row : r.rows) {
            // Every bare item must equal its aliased twin on all three rows.
            for (int c = 0; c < row.size(); c += 2)
                QCOMPARE(row[c], row[c + 1]);
        }
        // Row 1 is the Korean-named order, since demo01 was inserted first and rows come ordered
        // by UID.
        const QStringList cut = r.rows.value(1);
        // VARCHAR(10) keeps the date only, VARCHAR(19) drops the milliseconds, and VARCHAR(2)
        // keeps two characters of the Korean id, not two bytes.
        QCOMPARE((QStringList{cut[0], cut[2], cut[4]}), (QStringList{"2024-01-05", "2024-01-05 09:07:33", "가나"}));
    }

    // PostgreSQL drops a session on restart or by an administrator; the
    // worker's connection comes back with Korean time on the next request.
    void droppedPostgresSessionComesBack()
    {
        if (m_db->backend() != Backend::Postgres)
            QSKIP("a PostgreSQL session");
        // The id of the server session currently serving the shared executor.
        const QString pid = run(QStringLiteral("SELECT pg_backend_pid()")).rows.value(0).value(0);
        QVERIFY(!pid.isEmpty());
        // Run twice, the text is prepared in the session about to go.
        const QString count = QStringLiteral("SELECT COUNT(UID) FROM ORDERS");
        QVERIFY(run(count).ok && run(count).ok);
        const QString prepared = QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE '%COUNT(UID)%'");
        // Exactly one prepared statement with this text exists in that session before it is ended.
        QCOMPARE(run(prepared).rows.value(0).value(0), QStringLiteral("1"));
        std::unique_ptr<CentralDb> admin = m_db->openCentral();
        // Ended from a separate connection; the shared executor is not told.
        QVERIFY(admin->run(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)).ok);

        // One failed attempt is allowed; the retry must succeed on a new session.
        QueryResult r = run(count);
        if (!r.ok) // the first request may still meet the dropped session
            r = run(count);
        QVERIFY2(r.ok, qPrintable(r.errorMessage));
        QCOMPARE(r.rows.value(0).value(0), QStringLiteral("1"));
        // A different session id proves a reconnect, and the new session must again be set to
        // Korean time.
        QVERIFY(run(QStringLiteral("SELECT pg_backend_pid()")).rows.value(0).value(0) != pid);
        QCOMPARE(run(QStringLiteral("SELECT current_setting('TimeZone')")).rows.value(0).value(0), QStringLiteral("Asia/Seoul"));
    }

    // A day brings many distinct texts; those the statement cache lets go
    // are deallocated, or the server would hold every one of them.
    void evictedStatementsLeaveTheServer()
    {
        if (m_db->backend() != Backend::Postgres)
            QSKIP("prepared statements of a PostgreSQL session");
        // Five statements of a million characters (their literals stay
        // written on PostgreSQL) in a cache of 4.5 MB: it holds four.
        DbConfig config = m_db->config();
        // 9 × 512 × 1024 = 4718592 bytes. Each statement exceeds a million characters, so four fit
        // in that budget and a fifth does not.
        config.statementCacheBytes = 9 * 512 * 1024;
        QString error;
        const std::unique_ptr<CentralDb> central = CentralDb::open(config, &error);
        QVERIFY2(central, qPrintable(error));
        const QString filler(1000000, QLatin1Char('x'));
        const auto padded = [&](int n) { return QStringLiteral("SELECT %1 AS N, '%2' AS P").arg(n).arg(filler); };
        // "_" matches any one character, so this counts exactly the five padded statements
        // numbered 0 to 4.
        const QString held = QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE 'SELECT _ AS N, %'");
        for (int n = 0; n < 5; ++n) {
            QCOMPARE(central->run(padded(n)).rows.value(0).value(0), QString::number(n));
            QCOMPARE(central->run(padded(n)).rows.value(0).value(0), QString::number(n)); // prepared now
        }
        // Four remain on the server, so the statement the cache let go was deallocated there, not
        // only forgotten locally.
        QCOMPARE(central->run(held).rows.value(0).value(0), QStringLiteral("4"));
        // The evicted text must still run and answer correctly.
        QCOMPARE(central->run(padded(0)).rows.value(0).value(0), QStringLiteral("0")); // run afresh
    }

    // On SQLite the literals are bound as values: each store's change check
    // is the same prepared statement, and each still reads its own row.
    void storesShareOnePreparedChangeCheck()
    {
        if (m_db->backend() != Backend::Sqlite)
            QSKIP("literals are bound on SQLite only");
        constexpr int kStores = 1000;
        // Zero-padded to four digits: 7 becomes "store0007".
        const auto store = [](int n) { return QStringLiteral("store%1").arg(n, 4, 10, QLatin1Char('0')); };
        // Only stores 7 and 512 get a counter row, each with STATE4 equal to its number.
        for (const int n : {7, 512}) {
            QVERIFY(run(QStringLiteral("INSERT INTO C_COMPANY_COUNT (STORE_ID, STATE4) VALUES ('%1', %2)")
                            .arg(store(n)).arg(n)).ok);
        }
        const qsizetype before = m_central->preparedStatementCount();
        for (int n = 0; n < kStores; ++n) {
            const QueryResult r = run(
                QStringLiteral("SELECT STATE4 FROM C_COMPANY_COUNT  WHERE STORE_ID='%1'").arg(store(n)));
            QVERIFY2(r.ok, qPrintable(r.errorMessage));
            const QList<QStringList> expected = n == 7 || n == 512 ? QList<QStringList>{{QString::number(n)}}
                                                                  : QList<QStringList>{};
            QCOMPARE(r.rows.toLists(), expected);
        }
        // A thousand texts differing only in the store literal add a single prepared statement.
        QCOMPARE(m_central->preparedStatementCount(), before + 1);
        // Removed here, because `init` does not clear C_COMPANY_COUNT.
        QVERIFY(run(QStringLiteral("DELETE FROM C_COMPANY_COUNT")).ok);
    }

    // A bound value answers what the literal written in the text answers:
    // its type is the literal's, so SQLite compares and converts alike.
    void boundLiteralsAnswerAsWritten_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        // Each row gives a statement and how many rows it returns against the two orders set up in
        // the test.
        const QString select = QStringLiteral("SELECT UID, ORDER_STATE, ARRIVE_CUSTOM_ADDR FROM ORDERS WHERE ");
        QTest::newRow("Korean text with a quote") << select + "ARRIVE_CUSTOM_ADDR = N'서울 강남구 O''Neil 101호'" << 1;
        QTest::newRow("LIKE pattern") << select + "ARRIVE_CUSTOM_ADDR LIKE '%강남%'" << 1;
        QTest::newRow("LIKE with an underscore") << select + "EM_TEL LIKE '010-____-5678'" << 1;
        // A text literal compared with an integer column, and the reverse below: the bound value
        // must compare the way the written literal does.
        QTest::newRow("text literal, integer column") << select + "ORDER_STATE = '4'" << 1;
        QTest::newRow("text literal with spaces, integer column") << select + "ORDER_STATE = ' 4'" << 1;
        QTest::newRow("integer literal, text column") << select + "ORDER_BUY_CASH = 0" << 2;
        QTest::newRow("integer with leading zeros, text column") << select + "ORDER_BUY_CASH = 00" << 2;
        QTest::newRow("negative number") << select + "ORDER_STATE > -1 AND DELIVERY_FEE - -500 = 4000" << 1;
        QTest::newRow("real") << select + "ORDER_LENGTH = 2.35" << 1;
        QTest::newRow("real with an exponent") << select + "ORDER_LENGTH < 2.4e0" << 2;
        QTest::newRow("integer past 32 bits") << select + "PRODUCT_FEE = 12345678901" << 1;
        // A literal beyond the 64-bit range cannot be bound as an integer, yet the comparison must
        // still hold for both orders.
        QTest::newRow("integer past 64 bits") << select + "PRODUCT_FEE < 99999999999999999999" << 2;
        QTest::newRow("NULL") << select + "PICKUP_TIME IS NULL AND ISNULL(STORE_MEMO, N'없음') = N'없음'" << 2;
        QTest::newRow("empty text") << select + "STORE_ID = ''" << 0;
        QTest::newRow("IN list") << select + "STORE_ID IN ('demo02', 'demo01') AND ORDER_STATE IN (4, 5)" << 1;
        QTest::newRow("text joined with a literal") << "SELECT STORE_ID + '-' + N'점' FROM ORDERS" << 2;
        QTest::newRow("select list literals") << "SELECT 'a', 1, 2.5, -3, N'가' FROM ORDERS" << 2;
        // "2" and "1" here are column positions; the answer must still order by position.
        QTest::newRow("ORDER BY a column's place") << "SELECT STORE_ID, UID FROM ORDERS ORDER BY 2 DESC, 1" << 2;
        QTest::newRow("GROUP BY a column's place") << "SELECT STORE_ID, COUNT(*) FROM ORDERS GROUP BY 1" << 2;
        QTest::newRow("TOP and a date") << "SELECT TOP 1 UID FROM ORDERS WHERE WDATE BETWEEN '2024-02-29' AND "
                                           "'2024-02-29 23:59:59' ORDER BY UID"
                                        << 1;
        QTest::newRow("substring bounds") << "SELECT SUBSTRING(EM_TEL, 0, 5), RIGHT(EM_TEL, 4) FROM ORDERS" << 2;
        QTest::newRow("days from now") << "SELECT UID FROM ORDERS WHERE WDATE < GETDATE() + 1" << 2;
    }

    void boundLiteralsAnswerAsWritten()
    {
        if (m_db->backend() != Backend::Sqlite)
            QSKIP("literals are bound on SQLite only");
        QFETCH(QString, sql);
        QFETCH(int, rows);
        // At this point demo01 is the only order, so only it gets the address. The demo02 order
        // added next is dated a day later and in state 1, which gives the one- and two-row counts
        // in the data.
        QVERIFY(run(QStringLiteral("UPDATE ORDERS SET ARRIVE_CUSTOM_ADDR = N'서울 강남구 O''Neil 101호'")).ok);
        QVERIFY(run(QStringLiteral("INSERT INTO ORDERS (STORE_ID, ORDER_STATE, WDATE) VALUES ('demo02', 1, '2024-03-01')")).ok);
        DbConfig config = m_db->config();
        // A second executor with `bindsLiterals` off runs the text exactly as written, as the
        // reference answer.
        config.bindsLiterals = false;
        QString error;
        const std::unique_ptr<CentralDb> written = CentralDb::open(config, &error);
        QVERIFY2(written, qPrintable(error));
        const QueryResult bound = run(sql);
        const QueryResult asWritten = written->run(sql);
        QVERIFY2(bound.ok, qPrintable(bound.errorMessage));
        QVERIFY2(asWritten.ok, qPrintable(asWritten.errorMessage));
        QCOMPARE(bound.rows.toLists(), asWritten.rows.toLists());
        QCOMPARE(bound.rows.size(), rows);
    }

    void openFailsWithAReason()
    {
        DbConfig config = m_db->config();
        // Both backends' settings point nowhere: a SQLite file in a missing folder, and a
        // PostgreSQL server on port 1 with a two-second timeout.
        config.sqlitePath = QStringLiteral("/nonexistent-folder/x/central.db");
        config.pgConnInfo = QStringLiteral("host=127.0.0.1 port=1 dbname=none user=none connect_timeout=2");
        QString error;
        // Open returns null and leaves a reason in `error`.
        QVERIFY(!CentralDb::open(config, &error));
        QVERIFY(!error.isEmpty());
    }

    // Each middleware worker thread has its own instance; writers on the same
    // database wait for each other instead of failing.
    void instancesOnSeveralThreadsWriteConcurrently()
    {
        // Three threads of 40 inserts each: 120 rows expected.
        constexpr int kThreads = 3;
        constexpr int kInsertsPerThread = 40;
        std::vector<std::unique_ptr<QThread>> threads;
        QAtomicInt failures;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread opens its own executor. A failed open counts all 40 of that thread's
            // inserts as failures.
            threads.emplace_back(QThread::create([&, t] {
                QString error;
                auto db = CentralDb::open(m_db->config(), &error);
                if (!db) {
                    failures.fetchAndAddRelaxed(kInsertsPerThread);
                    return;
                }
                for (int i = 0; i < kInsertsPerThread; ++i) {
                    const QueryResult r = db->run(
                        QStringLiteral("INSERT INTO RIDER_COMPLAINT (RIDER_ID, MSG) VALUES ('r%1', 'm%2')").arg(t).arg(i));
                    if (!r.ok)
                        failures.fetchAndAddRelaxed(1);
                }
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
        QCOMPARE(failures.loadRelaxed(), 0);
        // `init` cleared RIDER_COMPLAINT, so the count must be exactly 120.
        QCOMPARE(run(QStringLiteral("SELECT COUNT(UID) FROM RIDER_COMPLAINT")).rows.value(0).value(0),
                 QString::number(kThreads * kInsertsPerThread));
    }
};

QTEST_GUILESS_MAIN(TestCentralDb)
#include "test_central_db.moc"
