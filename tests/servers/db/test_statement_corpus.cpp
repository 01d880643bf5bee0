// The database contract: every statement the programs send runs on a
// freshly seeded central database through the executor and answers what the
// demo data says it should. The pg variant runs the same statements in the
// same order on PostgreSQL too and requires the same rows as on SQLite.
#include "db_test_support.h"

#include "core/statements/named_statements.h"
#include "servers/db/dialect/sql_shape.h"
#include "servers/db/korean_time.h"
#include "servers/db/schema.h"
#include "servers/db/seed.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <set>

using namespace qx::db;

namespace {

// One corpus statement, read from a header line "-- @ name | expectation [compare=count]" and the
// SQL lines that follow it.
struct Entry {
    QString name;
    QString expectation; // rows=N, rows>0, first=V or affected=N
    // Set by compare=count in the header; row contents are then not compared between executors or
    // backends, only counts.
    bool compareCountOnly = false;
    QString sql;
};

// An unreadable file gives an empty list. For example, the header "-- @ open | rows>0
// compare=count" gives name "open", expectation "rows>0" and compareCountOnly true. Lines before
// the first header, other "--" lines and blank lines are dropped, and SQL lines are joined with
// newlines.
QList<Entry> readCorpus(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<Entry> entries;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("-- @ "))) {
            const QStringList parts = line.mid(5).split(QLatin1Char('|'));
            QStringList expect = parts.value(1).simplified().split(QLatin1Char(' '));
            Entry e{parts.value(0).trimmed(), expect.value(0), expect.contains(QStringLiteral("compare=count")), {}};
            entries << e;
        } else if (!entries.isEmpty() && !line.startsWith(QLatin1String("--")) && !line.trimmed().isEmpty()) {
            entries.last().sql += (entries.last().sql.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    return entries;
}

// Returns an empty string on success, otherwise what was found. The kind is the text before the
// first '=' or '>', and the value follows that one character: "rows>0" gives kind rows and value
// 0, so more than zero rows pass.
QString checkExpectation(const Entry &e, const QueryResult &r)
{
    const QString kind = e.expectation.section(QRegularExpression(QStringLiteral("[=>]")), 0, 0);
    const QString value = e.expectation.mid(kind.size() + 1);
    if (kind == QLatin1String("rows") && e.expectation.contains(QLatin1Char('>')))
        return r.rows.size() > value.toInt() ? QString() : QStringLiteral("%1 rows").arg(r.rows.size());
    if (kind == QLatin1String("rows"))
        return r.rows.size() == value.toInt() ? QString() : QStringLiteral("%1 rows").arg(r.rows.size());
    if (kind == QLatin1String("first"))
        return r.rows.value(0).value(0) == value ? QString() : QStringLiteral("first value '%1'").arg(r.rows.value(0).value(0));
    if (kind == QLatin1String("affected"))
        return r.rowsAffected == value.toInt() ? QString() : QStringLiteral("%1 rows affected").arg(r.rowsAffected);
    return QStringLiteral("unknown expectation ") + e.expectation;
}

// The shape of a corpus entry, each seeding token filled with any value.
std::string shapeOfEntry(const Entry &e)
{
    // Each token, for example {TODAY} or {UID:demo01:5}, is replaced by 0 before shaping, so
    // entries compare by shape text whatever values a backend seeded.
    static const QRegularExpression token(QStringLiteral("\\{[A-Z]+(:[^}]*)?\\}"));
    return qx::sql::shapeOf(QString(e.sql).replace(token, QStringLiteral("0")).toStdString()).text;
}

// Shape text of every complete form of every named statement; forms that share a shape count once.
std::set<std::string> namedShapes()
{
    std::set<std::string> shapes;
    for (const qx::statements::NamedStatement *named : qx::statements::all())
        for (const std::string &form : qx::statements::completeForms(*named))
            shapes.insert(qx::sql::shapeOf(form).text);
    return shapes;
}

// The ORDER BY check is a case-insensitive text search, so an ORDER BY anywhere, even in a
// subquery, leaves the rows unsorted.
QList<QStringList> inAnswerOrder(const Entry &e, QList<QStringList> rows)
{
    // Without ORDER BY the backends may answer in any order.
    if (!e.sql.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive))
        std::sort(rows.begin(), rows.end());
    return rows;
}

// One seeded database and its executor.
struct Backdrop {
    // Declared first so it is destroyed last, after the two executors opened on it.
    std::unique_ptr<test::TestDatabase> db;
    std::unique_ptr<CentralDb> central;
    std::unique_ptr<CentralDb> written; // with the literals written in the text, not bound
    // Maps token text to its value on this backend; filled by prepare.
    QHash<QString, QString> tokens;
};

// Any expectation other than affected=N is taken as a query that returns rows.
bool isSelect(const Entry &e)
{
    return !e.expectation.startsWith(QLatin1String("affected"));
}

} // namespace

// Lets Entry travel through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Entry)

class TestStatementCorpus : public QObject {
    Q_OBJECT

private:
    // Taken once, so seeding and the date tokens of both backends use the same instant.
    QDateTime m_now;
    Backdrop m_sqlite;
    Backdrop m_pg;

    // m_pg is prepared only when PostgreSQL is the backend under test, so its executor decides
    // whether comparison runs.
    bool comparing() const { return m_pg.central != nullptr; }

    // Creates, seeds and names today's orders of the demo data.
    QString prepare(Backdrop &b, Backend backend)
    {
        QString reason;
        b.db = test::TestDatabase::create(backend, &reason);
        if (!b.db)
            return reason;
        QString error;
        // The schema must exist before the demo data is seeded into it.
        if (!createSchema(b.db->direct(), backend, &error) || !seedDemoData(b.db->direct(), backend, m_now, &error))
            return error;
        b.central = b.db->openCentral();
        DbConfig written = b.db->config();
        // A second executor on the same database that writes literals into the statement text, so
        // the two ways of passing literals can be checked against each other.
        written.bindsLiterals = false;
        b.written = CentralDb::open(written, &error);
        if (!b.central || !b.written)
            return QStringLiteral("cannot open the executor");
        b.tokens = {{QStringLiteral("{TODAY}"), sqlDate(m_now.date())},
                    {QStringLiteral("{YESTERDAY}"), sqlDate(m_now.date().addDays(-1))},
                    {QStringLiteral("{NOW}"), sqlDateTime(m_now)},
                    {QStringLiteral("{YYYYMM}"), m_now.toString(QStringLiteral("yyyyMM"))}};
        // One token per store and order state holds the lowest UID; a row (demo01, 5, 12) gives
        // {UID:demo01:5} = 12. Rows with an empty STORE_ID get no token.
        const QueryResult today = b.central->run(QStringLiteral(
            "SELECT STORE_ID, ORDER_STATE, MIN(UID) FROM ORDERS WHERE STORE_ID <> '' GROUP BY STORE_ID, ORDER_STATE"));
        if (!today.ok)
            return today.errorMessage;
        for (const QStringList &row : today.rows)
            b.tokens.insert(QStringLiteral("{UID:%1:%2}").arg(row[0], row[1]), row[2]);
        // The tables keep password hashes; the login statements compare with them raw here.
        const QueryResult hash = b.central->run(QStringLiteral("SELECT PASSWD FROM C_COMPANY WHERE COMID='demo01'"));
        if (!hash.ok)
            return hash.errorMessage;
        b.tokens.insert(QStringLiteral("{PWHASH}"), hash.rows.first().value(0));
        return {};
    }

    // Plain text replacement; a token missing from the map stays in the text and is caught by the
    // '{' check.
    static QString filled(const Backdrop &b, QString sql)
    {
        for (auto it = b.tokens.cbegin(); it != b.tokens.cend(); ++it)
            sql.replace(it.key(), it.value());
        return sql;
    }

private slots:
    void initTestCase()
    {
        m_now = koreanNow();
        // SQLite is always prepared. PostgreSQL is added only when it is the backend under test,
        // and the whole case is skipped without QX_PG_CONNINFO.
        const QString sqliteProblem = prepare(m_sqlite, Backend::Sqlite);
        QVERIFY2(sqliteProblem.isEmpty(), qPrintable(sqliteProblem));
        if (test::backendUnderTest() == Backend::Postgres) {
            if (qEnvironmentVariableIsEmpty("QX_PG_CONNINFO"))
                QSKIP("QX_PG_CONNINFO is not set");
            const QString pgProblem = prepare(m_pg, Backend::Postgres);
            QVERIFY2(pgProblem.isEmpty(), qPrintable(pgProblem));
        }
    }

    void cleanupTestCase()
    {
        // Releases each backdrop's executors and database, PostgreSQL first.
        m_pg = {};
        m_sqlite = {};
    }

    void statementKeepsTheContract_data()
    {
        QTest::addColumn<Entry>("entry");
        const QList<Entry> entries = readCorpus(QStringLiteral(QX_DB_CORPUS));
        // This also catches an unreadable corpus, since readCorpus then returns no entries.
        QVERIFY2(entries.size() > 50, "the statement corpus is missing or short");
        for (const Entry &e : entries)
            QTest::newRow(qPrintable(e.name)) << e;
    }

    // The corpus holds the programs' statements only: each entry is one of
    // the named statements (filled), so the corpus cannot drift from them.
    void statementIsNamed()
    {
        // Static, so the shapes are built once for all data rows.
        static const std::set<std::string> named = namedShapes();
        QFETCH(Entry, entry);
        QVERIFY2(named.count(shapeOfEntry(entry)), qPrintable(entry.sql));
    }

    void statementIsNamed_data() { statementKeepsTheContract_data(); }

    void statementKeepsTheContract()
    {
        QFETCH(Entry, entry);
        const QString sqliteSql = filled(m_sqlite, entry.sql);
        QVERIFY2(!sqliteSql.contains(QLatin1Char('{')), qPrintable(QStringLiteral("unfilled token: ") + sqliteSql));
        const QueryResult onSqlite = m_sqlite.central->run(sqliteSql);
        QVERIFY2(onSqlite.ok, qPrintable(onSqlite.errorCode + QLatin1Char(' ') + onSqlite.errorMessage));
        const QString sqliteMiss = checkExpectation(entry, onSqlite);
        QVERIFY2(sqliteMiss.isEmpty(), qPrintable(QStringLiteral("SQLite: ") + sqliteMiss));
        // Only queries are repeated on the written executor, so each write statement changes the
        // SQLite data once.
        if (isSelect(entry)) { // bound and written literals answer alike
            const QueryResult written = m_sqlite.written->run(sqliteSql);
            QVERIFY2(written.ok, qPrintable(written.errorMessage));
            QCOMPARE(written.rows.size(), onSqlite.rows.size());
            if (!entry.compareCountOnly)
                QCOMPARE(written.rows.toLists(), onSqlite.rows.toLists());
        }
        if (!comparing())
            return;

        // Filled with PostgreSQL's own tokens, since its UIDs and hash are read from its own
        // seeded database.
        const QueryResult onPg = m_pg.central->run(filled(m_pg, entry.sql));
        QVERIFY2(onPg.ok, qPrintable(onPg.errorCode + QLatin1Char(' ') + onPg.errorMessage));
        const QString pgMiss = checkExpectation(entry, onPg);
        QVERIFY2(pgMiss.isEmpty(), qPrintable(QStringLiteral("PostgreSQL: ") + pgMiss));
        // Row counts and affected counts must match even when compare=count skips the contents.
        QCOMPARE(onPg.rows.size(), onSqlite.rows.size());
        QCOMPARE(onPg.rowsAffected, onSqlite.rowsAffected);
        if (!entry.compareCountOnly)
            QCOMPARE(inAnswerOrder(entry, onPg.rows.toLists()), inAnswerOrder(entry, onSqlite.rows.toLists()));
    }
};

QTEST_GUILESS_MAIN(TestStatementCorpus)
#include "test_statement_corpus.moc"
