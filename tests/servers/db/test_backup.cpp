// `qx_db backup` while stores keep writing, and `qx_db restore` of that copy:
// every order acknowledged before the backup began is back, the change
// counters agree with the orders, and a copy that cannot be read changes
// nothing.
#include "qx_db_tool_run.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace qx::db;
using test::ToolRun;

namespace {

// Where the backup stands when a writer starts or finishes an order. The test thread moves one
// shared atomic through these values in declaration order, so an order's two readings place it
// wholly before, across, or wholly after the `backup` run.
enum Phase { BeforeBackup, DuringBackup, AfterBackup };

// Number of storeB rows laid down before the writers start. Writers only ever insert storeA
// orders, so after the restore the storeB count must equal exactly this number: not fewer and not
// doubled.
constexpr int kPastOrders = 5000;

// One store's program entering orders as fast as the database acknowledges
// them, each marked with its own memo.
class OrderWriter {
public:
    // The thread starts inside the member initializer. `m_thread` is declared last, so the other
    // members already exist when `run` begins. `config` is copied into the lambda, but `phase` is
    // held by reference and must outlive the writer until `stop()` returns.
    OrderWriter(const DbConfig &config, int id, const std::atomic<int> &phase)
        : m_thread([this, config, id, &phase] { run(config, id, phase); })
    {
    }

    // Finishes the insert in progress, because the loop checks `m_stop` only between inserts.
    // After that the thread has exited and `m_acks` and `m_error` can be read. A `std::thread`
    // that is still joinable when destroyed terminates the program, so every writer must be
    // stopped before it goes away.
    void stop()
    {
        m_stop = true;
        m_thread.join();
    }

    // Orders acknowledged while the phase was already `phase` at the start
    // (`startedIn`) or still `phase` at the end (acknowledged in it).
    QStringList acknowledged(Phase phase, bool startedIn) const
    {
        // `startedIn` picks which of the two phase readings is compared. The test takes "before"
        // by acknowledgement phase and "after" by start phase. An order started before the backup
        // but acknowledged during it therefore falls in neither of those two lists.
        QStringList memos;
        for (const Ack &a : m_acks)
            if ((startedIn ? a.startPhase : a.ackPhase) == phase)
                memos << a.memo;
        return memos;
    }

    // Atomic, so the test thread can poll progress while the writer is still inserting.
    int acknowledgedCount() const { return m_count.load(); }
    // Stays empty unless opening the connection or an insert failed. Either failure ends the
    // writer's loop.
    QString error() const { return m_error; }

private:
    // One acknowledged insert. `startPhase` is read just before the statement is sent and
    // `ackPhase` just after it returns.
    struct Ack {
        QString memo;
        int startPhase;
        int ackPhase;
    };

    // Each writer opens its own connection. If the open fails, `db` is null, the loop never runs
    // and the reason is left in `m_error`. `n` makes each memo unique within a writer and the id
    // keeps writers apart: writer 2's sixteenth order is "w2-15".
    void run(const DbConfig &config, int id, const std::atomic<int> &phase)
    {
        auto db = CentralDb::open(config, &m_error);
        for (int n = 0; db && !m_stop; ++n) {
            const int startPhase = phase.load();
            const QString memo = QStringLiteral("w%1-%2").arg(id).arg(n);
            // Every third order (n = 0, 3, 6, …) is written in state 8 and the rest in state 1, so
            // both the STATE8 and STATE4 counters have something to match after the restore.
            const QueryResult r = db->run(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE, DELIVERY_MEMO) "
                                                         "VALUES ('agency1', 'storeA', %1, '%2')")
                                              .arg(n % 3 == 0 ? 8 : 1)
                                              .arg(memo));
            // The first failed insert stops this writer and keeps the database's message, which
            // the test reports after `stop()`.
            if (!r.ok) {
                m_error = r.errorMessage;
                return;
            }
            // Recorded only after success, with the phase read again, so an order counts as
            // acknowledged only once the database has answered.
            m_acks.push_back({memo, startPhase, phase.load()});
            ++m_count;
        }
    }

    // Plain vector, written only by the writer thread and read by `acknowledged()` after `stop()`
    // has joined it.
    std::vector<Ack> m_acks;
    std::atomic<int> m_count{0};
    std::atomic_bool m_stop{false};
    QString m_error;
    // Declared after every member `run` touches, so it is constructed last and destroyed first.
    std::thread m_thread;
};

} // namespace

// Each case gets a new test database from `init`. The `qx_db` tool is driven through
// `test::runQxDb` against that database, and the result is read back over the database's direct
// connection.
class TestBackup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TestDatabase> m_db;
    // One temporary folder for the test object; backup files of every case are written inside it.
    QTemporaryDir m_dir;

    // Arguments go in this order: the command, then the target arguments `toolTarget` builds for
    // this database, then the file path.
    ToolRun tool(const QString &command, const QString &file)
    {
        return test::runQxDb(QStringList{command} + test::toolTarget(*m_db) + QStringList{file});
    }

    // Returns the first column of every row as text. A failing statement is only logged and yields
    // an empty list, so the caller's comparison fails instead of the helper aborting.
    QStringList column(const QString &sql)
    {
        QSqlQuery q(m_db->direct());
        QStringList values;
        if (!q.exec(sql))
            qWarning() << q.lastError().text() << sql;
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(m_db->direct());
        // A failed QVERIFY2 returns only from this helper; the calling test goes on.
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char('\n') + sql));
    }

    // Enough rows that copying them takes a while under the writers.
    void fillWithPastOrders(int count)
    {
        // A recursive CTE counts 1..count and inserts one storeB order per number in a single
        // statement. Each order carries 400 'x' characters, so 5000 orders bring about 2 MB of
        // product text for the backup to copy.
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE, ORDER_PRODUCT) "
                            "SELECT 'agency1', 'storeB', 8, '%2' FROM n")
                 .arg(count)
                 .arg(QString(400, QLatin1Char('x'))));
    }

    // All targets are taken before any waiting starts, so each writer must add `more` orders
    // beyond its own count at call time. A writer that has reported an error is not waited for;
    // its error fails the test later.
    static void waitUntilEveryWriterAcknowledged(const std::vector<std::unique_ptr<OrderWriter>> &writers, int more)
    {
        std::vector<int> targets;
        for (const auto &w : writers)
            targets.push_back(w->acknowledgedCount() + more);
        for (size_t i = 0; i < writers.size(); ++i)
            QTRY_VERIFY_WITH_TIMEOUT(writers[i]->acknowledgedCount() >= targets[i] || !writers[i]->error().isEmpty(), 30000);
    }

private slots:
    void init()
    {
        // The folder must exist before any case writes a backup into it.
        QVERIFY(m_dir.isValid());
        QX_OPEN_TEST_DB(db, true);
        m_db = std::move(db);
    }

    // Drops the case's database so the next case starts from a fresh one.
    void cleanup() { m_db.reset(); }

    void backupUnderWriteLoadRestoresEveryAcknowledgedOrder()
    {
        // Filled first, so the backup has thousands of rows to copy while the writers keep
        // inserting.
        fillWithPastOrders(kPastOrders);
        const QString file = m_dir.filePath(QStringLiteral("central.backup"));
        std::atomic<int> phase{BeforeBackup};
        std::vector<std::unique_ptr<OrderWriter>> writers;
        for (int id = 0; id < 3; ++id)
            writers.push_back(std::make_unique<OrderWriter>(m_db->config(), id, phase));
        // Twenty acknowledgements per writer before the backup makes the "before" list non-empty.
        waitUntilEveryWriterAcknowledged(writers, 20);

        // The tool call blocks until `backup` exits. An order still read as BeforeBackup after its
        // insert returned was therefore acknowledged before the tool was started.
        phase = DuringBackup;
        const ToolRun backup = tool(QStringLiteral("backup"), file);
        phase = AfterBackup;
        // Waiting again after the backup puts orders into the restored-over database that the copy
        // cannot hold.
        waitUntilEveryWriterAcknowledged(writers, 20);
        // All writers stop before any errors or acknowledgement lists are read.
        for (const auto &w : writers)
            w->stop();
        for (const auto &w : writers)
            QVERIFY2(w->error().isEmpty(), qPrintable(w->error()));
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.output));
        // A successful backup leaves no ".part" file next to the copy.
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));

        // Orders acknowledged during the backup are only logged. The copy may or may not contain
        // them, and no assertion is made either way.
        QStringList before, during, after;
        for (const auto &w : writers) {
            before << w->acknowledged(BeforeBackup, false);
            during << w->acknowledged(DuringBackup, false);
            after << w->acknowledged(AfterBackup, true);
        }
        qInfo("acknowledged before the backup %lld, during it %lld, after it %lld", qlonglong(before.size()),
              qlonglong(during.size()), qlonglong(after.size()));
        QVERIFY(!before.isEmpty() && !after.isEmpty());

        // Restored into the same database, which by now also holds the "after" orders; those must
        // be gone once the restore finishes.
        const ToolRun restore = tool(QStringLiteral("restore"), file);
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.output));

        const QStringList memos = column(QStringLiteral("SELECT DELIVERY_MEMO FROM ORDERS WHERE STORE_ID = 'storeA'"));
        const QSet<QString> restored(memos.begin(), memos.end());
        for (const QString &memo : before)
            QVERIFY2(restored.contains(memo), qPrintable(memo + QStringLiteral(" acknowledged before the backup is missing")));
        for (const QString &memo : after)
            QVERIFY2(!restored.contains(memo), qPrintable(memo + QStringLiteral(" was written after the backup")));
        // Checks that the old rows came back once, not twice and not partly.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE STORE_ID = 'storeB'")), QStringList{QString::number(kPastOrders)});

        // The counters come from the same instant as the orders.
        for (const auto &[counter, states] : {std::pair{"STATE4", "1 AND 4"}, std::pair{"STATE8", "8 AND 8"}}) {
            QCOMPARE(column(QStringLiteral("SELECT %1 FROM C_COMPANY_COUNT WHERE STORE_ID = 'storeA'").arg(counter)),
                     column(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE STORE_ID = 'storeA' AND ORDER_STATE BETWEEN %1").arg(states)));
        }
        QString error;
        // The restored database must carry the current schema version.
        QCOMPARE(schemaVersion(m_db->direct(), m_db->backend(), &error), kSchemaVersion);
        // The restored database still counts new orders.
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE) VALUES ('agency1', 'storeA', 1)"));
        QCOMPARE(column(QStringLiteral("SELECT STATE4 FROM C_COMPANY_COUNT WHERE STORE_ID = 'storeA'")),
                 column(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE STORE_ID = 'storeA' AND ORDER_STATE BETWEEN 1 AND 4")));
    }

    // `content` empty means no file is written before the tool runs.
    void unusableCopiesChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // written to `file` first when not empty
        QTest::newRow("restore from a missing file") << "restore" << "missing.backup" << QByteArray();
        // 8192 'z' bytes: a file that exists and can be read but is not a backup.
        QTest::newRow("restore from a file that is no backup") << "restore" << "notes.backup" << QByteArray(8192, 'z');
        // The folder path does not exist under the temporary folder, so the copy has nowhere to
        // go.
        QTest::newRow("backup into a missing folder") << "backup" << "no/such/folder/central.backup" << QByteArray();
    }

    void unusableCopiesChangeNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        // The only order in the fresh database. Seeing just "kept" afterwards shows a failing
        // restore did not empty or replace the tables.
        exec(QStringLiteral("INSERT INTO ORDERS (AGENCY_ID, STORE_ID, ORDER_STATE, DELIVERY_MEMO) VALUES ('agency1', 'storeA', 1, 'kept')"));
        const QString path = m_dir.filePath(file);
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        }
        const ToolRun r = tool(command, path);
        // Failure means exit code 1 and output naming the failing command after "qx_db: ".
        QVERIFY2(r.exitCode == 1, qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("qx_db: ") + command), qPrintable(r.output));
        QCOMPARE(column(QStringLiteral("SELECT DELIVERY_MEMO FROM ORDERS")), QStringList{"kept"});
        // A failed backup must leave neither the target file nor a ".part" file behind.
        if (command == QLatin1String("backup"))
            QVERIFY(!QFile::exists(path) && !QFile::exists(path + QStringLiteral(".part")));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
