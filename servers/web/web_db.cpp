/*
 * Runs database work on a fixed pool of threads, each owning one CentralDb connection opened on
 * that thread. Callers post packaged tasks to one shared queue and block on the future, so run and
 * batch return only after a worker has executed the work. stop lets the queue drain before the
 * threads exit.
 */
#include "servers/web/web_db.h"

#include "core/sql_text.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace qx::web {

namespace {

// A failed result with the translation error code and the template, produced without running
// anything.
db::QueryResult refusedStatement(const QString &statementTemplate)
{
    db::QueryResult refused;
    refused.errorCode = QString::fromLatin1(db::kErrorTranslation);
    refused.errorMessage = QStringLiteral("a value does not fit its place in: ") + statementTemplate;
    return refused;
}

} // namespace

struct WebDb::Impl {
    db::Backend backend = db::Backend::Sqlite;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<void(db::CentralDb &)>> tasks;
    bool stopping = false;
    std::mutex batchMutex;

    void loop(std::unique_ptr<db::CentralDb> connection)
    {
        for (;;) {
            std::packaged_task<void(db::CentralDb &)> task;
            {
                std::unique_lock lock(mutex);
                // Wakes for stop or for work; tasks are still taken after stopping, so the queue
                // drains before exit.
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (tasks.empty())
                    return; // stopping, nothing left: the connection closes on this thread
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // Runs outside the lock so other workers can take tasks meanwhile; an exception is
            // stored in the task's future.
            task(*connection);
        }
    }

    void post(std::packaged_task<void(db::CentralDb &)> task)
    {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }

    void runAndWait(const std::function<void(db::CentralDb &)> &work)
    {
        std::packaged_task<void(db::CentralDb &)> task(work);
        std::future<void> done = task.get_future();
        post(std::move(task));
        // Blocks until a worker has run the task, and rethrows anything it threw.
        done.get();
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // Joining waits for every worker to empty the queue.
        for (std::thread &t : threads)
            t.join();
        threads.clear();
    }

    // Opens the connection on its own thread; the empty text means it runs.
    QString startConnection(const db::DbConfig &config)
    {
        std::promise<QString> opened;
        std::future<QString> openError = opened.get_future();
        // Capturing opened by reference relies on the wait below, which returns only after the
        // thread has set it. The thread then stays in loop until stop.
        threads.emplace_back([this, config, &opened] {
            QString failure;
            std::unique_ptr<db::CentralDb> connection = db::CentralDb::open(config, &failure);
            if (!connection) {
                opened.set_value(failure.isEmpty() ? QStringLiteral("cannot open the database") : failure);
                return;
            }
            opened.set_value(QString());
            loop(std::move(connection));
        });
        return openError.get();
    }
};

WebDb::WebDb(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

WebDb::~WebDb()
{
    d->stop();
}

std::unique_ptr<WebDb> WebDb::open(const db::DbConfig &config, int connections, QString *error)
{
    auto impl = std::make_unique<Impl>();
    impl->backend = config.backend;
    // Opens at least one connection, even for zero or negative counts, and each opens before the
    // next starts.
    for (int i = 0; i < std::max(1, connections); ++i) {
        const QString failure = impl->startConnection(config);
        if (!failure.isEmpty()) {
            // Connections already open are stopped and joined before the failure is reported.
            impl->stop();
            if (error)
                *error = failure;
            return nullptr;
        }
    }
    return std::unique_ptr<WebDb>(new WebDb(std::move(impl)));
}

db::Backend WebDb::backend() const
{
    return d->backend;
}

void WebDb::batch(const std::function<void(db::CentralDb &)> &work)
{
    d->runAndWait([this, &work](db::CentralDb &connection) {
        // Batches on different connections exclude each other; plain runs do not take this lock.
        const std::lock_guard serial(d->batchMutex);
        work(connection);
    });
}

db::QueryResult WebDb::run(const QString &mssql)
{
    db::QueryResult result;
    d->runAndWait([&](db::CentralDb &connection) { result = connection.run(mssql); });
    return result;
}

db::QueryResult WebDb::run(const QString &statementTemplate, const QStringList &values)
{
    // fillSql decides whether each value fits its place, and a refused statement never reaches the
    // database.
    const std::optional<QString> statement = fillSql(statementTemplate, values);
    if (!statement)
        return refusedStatement(statementTemplate);
    return run(*statement);
}
} // namespace qx::web
