// The qx_db command as the demo script and the operators call it.
#include "qx_db_tool_run.h"

#include "servers/db/password_hash.h"

#include <QtTest>

using namespace qx::db;

using test::ToolRun;

// Each slot runs the qx_db executable through test::runQxDb against the database that init()
// opened, then checks the exit code, the output text and, where needed, the rows it wrote. The
// exit codes seen here are 0 for success, 1 for a refused or failed operation, and 2 for wrong
// arguments, which also print the usage text.
class TestQxDbTool : public QObject {
    Q_OBJECT

private:
    // init() replaces this before every test and cleanup() releases it, so no test sees another
    // test's rows.
    std::unique_ptr<test::TestDatabase> m_db;

    // input is written to the tool's standard input and is empty by default; the result is
    // whatever test::runQxDb returns.
    ToolRun tool(const QStringList &args, const QByteArray &input = {}) { return test::runQxDb(args, input); }

    // The backend flag and connection target for m_db, which follow the command name on the tool's
    // command line.
    QStringList target() const { return test::toolTarget(*m_db); }

    // Runs a command whose only arguments are the target; for example "seed" becomes {"seed"}
    // followed by target().
    ToolRun command(const QString &name) { return tool(QStringList{name} + target()); }

    // The table, column names and ID are spliced into the SQL text exactly as given, with the ID
    // placed between single quotes.
    QString storedPassword(const QString &table, const QString &passwordColumn, const QString &idColumn, const QString &id)
    {
        auto central = m_db->openCentral();
        const QueryResult r = central->run(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(passwordColumn, table, idColumn, id));
        // first() needs a matching row; every call passes an ID that the seed created.
        return r.rows.first().value(0);
    }

private slots:
    void init()
    {
        QX_OPEN_TEST_DB(db, false);
        // The macro declares the local db that is moved into the member here.
        m_db = std::move(db);
    }

    void cleanup() { m_db.reset(); }

    // Each row is an argument list the tool must reject with exit code 2 and its usage text.
    void wrongArgumentsShowUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"drop", "--sqlite", "x.db"};
        QTest::newRow("unknown backend") << QStringList{"create", "--mysql", "x"};
        QTest::newRow("missing target") << QStringList{"seed", "--sqlite"};
        // Here the command and target are valid but the file argument is absent, so only that
        // argument causes the rejection.
        QTest::newRow("backup without a file") << QStringList{"backup", "--sqlite", "x.db"};
        QTest::newRow("restore without a file") << QStringList{"restore", "--sqlite", "x.db"};
        QTest::newRow("password without kind and ID") << QStringList{"password", "--sqlite", "x.db"};
    }

    void wrongArgumentsShowUsage()
    {
        QFETCH(QStringList, args);
        const ToolRun r = tool(args);
        // Code 2 keeps argument errors apart from code 1, which the other tests expect when an
        // operation is refused or fails.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(QLatin1String("usage:")), qPrintable(r.output));
    }

    // Runs the steps that build the demo database from nothing: create twice, seed, seed again,
    // then archive.
    void demoDatabaseFromScratch()
    {
        QCOMPARE(command(QStringLiteral("create")).exitCode, 0);
        // The second create must succeed over the schema that the first one made.
        QCOMPARE(command(QStringLiteral("create")).exitCode, 0); // over an existing schema

        ToolRun r = command(QStringLiteral("seed"));
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));

        // The demo logins have the password "1234", kept only as its hash.
        QVERIFY(passwordMatches(storedPassword("C_COMPANY", "PASSWD", "COMID", "demo01"), QStringLiteral("1234")));
        QVERIFY(passwordMatches(storedPassword("C_ENTERPRISE", "PASSWD", "COMID", "admin01"), QStringLiteral("1234")));
        QVERIFY(passwordMatches(storedPassword("C_DRIVER", "D_PWD", "D_ID", "rider01"), QStringLiteral("1234")));

        // A second seed is refused with exit 1 and a message containing "already", so the demo
        // rows are not added twice.
        r = command(QStringLiteral("seed"));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(QLatin1String("already")), qPrintable(r.output));

        // Seeding moved the past days already; nothing is left to archive.
        r = command(QStringLiteral("archive"));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.contains(QLatin1String("archived 0 orders")), qPrintable(r.output));
    }

    // The middleware's PostgreSQL role reads and writes the tables and can
    // change nothing else.
    void middlewareRoleOnlyReadsAndWrites()
    {
        // Roles exist only on PostgreSQL, so this test is skipped on SQLite.
        if (m_db->backend() != Backend::Postgres)
            QSKIP("roles are PostgreSQL's");
        QCOMPARE(command(QStringLiteral("seed")).exitCode, 0);
        // One name per schema: test executables share the cluster.
        const QString role = QStringLiteral("qx_mw_%1").arg(QCoreApplication::applicationPid());
        const ToolRun r = tool({QStringLiteral("role"), QStringLiteral("--pg"), m_db->config().pgConnInfo, role});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.contains(QLatin1String("GRANT SELECT, INSERT, UPDATE, DELETE")), qPrintable(r.output));

        DbConfig asRole = m_db->config();
        // This logs in as the new role by swapping the user in the connection string. If the
        // string holds no "user=postgres", the replace changes nothing and the later checks run as
        // the original user.
        asRole.pgConnInfo.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
        QString error;
        const std::unique_ptr<CentralDb> central = CentralDb::open(asRole, &error);
        QVERIFY2(central, qPrintable(error));
        QVERIFY(central->run(QStringLiteral("SELECT PRICE FROM C_COMPANY WHERE COMID='demo01'")).ok);
        const QueryResult update = central->run(QStringLiteral(
            "UPDATE ORDERS SET ORDER_BUY_CASH='1' WHERE UID = (SELECT MIN(UID) FROM ORDERS)"));
        // The update must succeed even though it also fires triggers on the change counter tables,
        // so the role needs rights on those as well.
        QVERIFY2(update.ok, qPrintable(update.errorMessage)); // the change counters' triggers run too
        // Each of these must fail for the role: dropping, creating and altering tables, and
        // reading a server file.
        for (const char *sql : {"DROP TABLE C_COMPANY", "CREATE TABLE STOLEN (A INT)", "ALTER TABLE ORDERS ADD X INT",
                                "SELECT pg_read_file('/etc/passwd')"})
            QVERIFY2(!central->run(QString::fromLatin1(sql)).ok, sql);
    }

    // The operator sets a password from standard input (never the command
    // line, which other users can see); only its hash is stored.
    void passwordIsSetAsItsHash_data()
    {
        // Each row gives the kind word passed to the tool and the table, password column and ID
        // column where that kind's password is stored.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("passwordColumn");
        QTest::addColumn<QString>("idColumn");
        QTest::addColumn<QString>("id");
        QTest::newRow("store") << "store" << "C_COMPANY" << "PASSWD" << "COMID" << "demo02";
        QTest::newRow("agency") << "agency" << "C_ENTERPRISE" << "PASSWD" << "COMID" << "admin02";
        QTest::newRow("rider") << "rider" << "C_DRIVER" << "D_PWD" << "D_ID" << "rider02";
    }
    void passwordIsSetAsItsHash()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, passwordColumn);
        QFETCH(QString, idColumn);
        QFETCH(QString, id);
        QCOMPARE(command(QStringLiteral("seed")).exitCode, 0);
        // The new password arrives on standard input, ending in a newline. It mixes non-ASCII text
        // with a single quote, so the test checks both survive hashing unchanged.
        const ToolRun set = tool(QStringList{QStringLiteral("password")} + target() + QStringList{kind, id},
                                 "새 비밀번호'7\n");
        QVERIFY2(set.exitCode == 0, qPrintable(set.output));
        const QString stored = storedPassword(table, passwordColumn, idColumn, id);
        // The stored value must be a hash, not the typed text, and it must match only the new
        // password.
        QVERIFY(isPasswordHash(stored));
        QVERIFY(passwordMatches(stored, QStringLiteral("새 비밀번호'7")));
        QVERIFY(!passwordMatches(stored, QStringLiteral("1234")));

        // An ID with no row is refused with exit 1.
        const ToolRun unknown = tool(QStringList{QStringLiteral("password")} + target() + QStringList{kind, "nobody"}, "x\n");
        QCOMPARE(unknown.exitCode, 1);
        // An empty line is refused too. The check after it shows that neither refusal touched the
        // password set earlier.
        const ToolRun empty = tool(QStringList{QStringLiteral("password")} + target() + QStringList{kind, id}, "\n");
        QCOMPARE(empty.exitCode, 1);
        QVERIFY(passwordMatches(storedPassword(table, passwordColumn, idColumn, id), QStringLiteral("새 비밀번호'7")));
    }

    void unreachableDatabaseFails()
    {
        // The parent folder does not exist, so SQLite cannot create the file there.
        const ToolRun r = tool({QStringLiteral("create"), QStringLiteral("--sqlite"),
                                QStringLiteral("/nonexistent-folder/x/central.db")});
        QCOMPARE(r.exitCode, 1);
        // The tool must fail with exit 1 and name the failed open in its output.
        QVERIFY2(r.output.contains(QLatin1String("open")), qPrintable(r.output));
    }
};

// Runs the tests without a GUI event loop.
QTEST_GUILESS_MAIN(TestQxDbTool)
#include "test_qx_db_tool.moc"
