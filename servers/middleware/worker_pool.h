#pragma once
#include "request_executor.h"
#include "request_guard.h"
#include "request_handler.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qx::mw {

// Opens the database for the calling worker thread; null (with `error` set)
// when it cannot.
using ExecutorFactory = std::function<std::unique_ptr<RequestExecutor>(QString *error)>;

struct Job {
    QByteArray body;
    RequestOrigin origin;
    // Set when the requesting connection has gone: a job still queued is
    // skipped, one already running has its answer dropped by the loop.
    std::shared_ptr<std::atomic_bool> cancelled;
    std::function<void(HandledRequest &&)> done; // called on the worker thread
};

// A fixed set of threads, each with its own executor, taking requests from
// one queue, so a slow statement holds one worker and never an I/O thread.
class WorkerPool {
public:
    // `maxQueued` bounds the requests waiting in trySubmit() (0: no bound).
    WorkerPool(int workerCount, ExecutorFactory factory, int pageSize, GuardSettings guard, int maxQueued = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Starts the threads and waits until each has opened its executor.
    bool start(QString *error);
    void submit(Job job);
    // Queues `job` (taking it) unless `maxQueued` already wait.
    bool trySubmit(Job &job);
    // Admitted logins go to `logins` (set before start): this pool's workers
    // never check a password.
    void passLoginsTo(WorkerPool *logins) { m_logins = logins; }
    // Admitted heavy statements go to `heavy` (set before start): a change
    // check queued here never waits behind a board of thousands of rows.
    void passHeavyTo(WorkerPool *heavy) { m_heavy = heavy; }
    // Requests waiting for a free worker.
    int queuedCount();
    // Lets the running jobs finish, drops queued ones, joins the threads.
    void stop();

private:
    void run(int index);
    HandledRequest handleOrReportMemory(const Job &job, RequestGuard &guard, RequestExecutor &executor) const;
    bool nextJob(Job *job);
    void reportOpened(bool ok, const QString &error);
    void passOn(Job job, PassedTo to, const QString &clientKey);
    void passLogin(Job job, const QString &clientKey);

    const int m_workerCount;
    const ExecutorFactory m_factory;
    const int m_pageSize;
    const GuardSettings m_guard;
    const size_t m_maxQueued;
    WorkerPool *m_logins = nullptr;
    WorkerPool *m_heavy = nullptr;
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_opened;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    int m_openedCount = 0;
    QString m_openError;
};

} // namespace qx::mw
