/*
 * Runs requests on a fixed set of threads that share one mutex-guarded queue. start launches the
 * threads; each opens its own executor through the factory and reports back. start waits for every
 * report and, if any thread failed, stops the pool and returns the first error. Each worker loops
 * on nextJob, skips cancelled jobs and handles the rest. It then either hands the job to the login
 * or heavy pool or calls its done callback. stop sets the stopping flag, drops the queued jobs and
 * joins the threads.
 */
#include "worker_pool.h"
#include "server_log.h"
#include "service_error.h"

namespace qx::mw {

// A worker count below 1 becomes 1, and a negative maxQueued becomes 0, which means no bound.
WorkerPool::WorkerPool(int workerCount, ExecutorFactory factory, int pageSize, GuardSettings guard, int maxQueued)
    : m_workerCount(qMax(workerCount, 1)),
      m_factory(std::move(factory)),
      m_pageSize(pageSize),
      m_guard(std::move(guard)),
      m_maxQueued(size_t(qMax(maxQueued, 0)))
{
}

WorkerPool::~WorkerPool()
{
    stop();
}

bool WorkerPool::start(QString *error)
{
    for (int i = 0; i < m_workerCount; ++i)
        m_threads.emplace_back([this, i] { run(i); });
    std::unique_lock lock(m_mutex);
    // Failed threads report too, so this wait ends once every thread has opened or given up. A
    // failed thread has already left run.
    m_opened.wait(lock, [this] { return m_openedCount == m_workerCount; });
    if (m_openError.isEmpty())
        return true;
    if (error)
        *error = m_openError;
    lock.unlock();
    // The lock is released first because stop takes the same non-recursive mutex.
    stop();
    return false;
}

void WorkerPool::submit(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        // Unlike trySubmit, this has no bound on the queue.
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool WorkerPool::trySubmit(Job &job)
{
    {
        std::lock_guard lock(m_mutex);
        // With m_maxQueued 100, the 101st waiting job is refused, and job is not moved from, so
        // the caller can still answer through it.
        if (m_maxQueued > 0 && m_queue.size() >= m_maxQueued)
            return false;
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void WorkerPool::passOn(Job job, PassedTo to, const QString &clientKey)
{
    // Heavy jobs go to the heavy pool's unbounded submit; any other target goes to the bounded
    // login queue.
    if (to == PassedTo::Heavy)
        m_heavy->submit(std::move(job));
    else
        passLogin(std::move(job), clientKey);
}

// A login storm fills the login queue, never the statement workers' one:
// past its bound a login is answered at once.
void WorkerPool::passLogin(Job job, const QString &clientKey)
{
    if (m_logins->trySubmit(job))
        return;
    logLine(LogLevel::Warning, QStringLiteral("login of %1 answered busy: the login queue is full").arg(job.origin.name));
    // The busy answer carries the client key so the client can match it to its login.
    HandledRequest busy;
    busy.clientKey = clientKey;
    busy.errorCode = ServiceError::LoginBusy;
    busy.errorMessage = ServiceError::LoginBusyText;
    busy.frames = {errorAnswerFrame(busy.errorCode, busy.errorMessage, clientKey)};
    job.done(std::move(busy));
}

int WorkerPool::queuedCount()
{
    std::lock_guard lock(m_mutex);
    return int(m_queue.size());
}

void WorkerPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Dropped jobs never have done called.
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
}

void WorkerPool::reportOpened(bool ok, const QString &error)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the first failure's text is kept; later ones are counted but discarded.
        if (!ok && m_openError.isEmpty())
            m_openError = error;
        ++m_openedCount;
    }
    m_opened.notify_all();
}

bool WorkerPool::nextJob(Job *job)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    // Stopping is checked before the queue, so a worker leaves even if a job was pushed after
    // stop.
    if (m_stopping)
        return false;
    *job = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

// A request that exhausts the memory fails alone; the server goes on.
HandledRequest WorkerPool::handleOrReportMemory(const Job &job, RequestGuard &guard, RequestExecutor &executor) const
{
    try {
        // Handoffs tells handleRequest which other pools are set on this one.
        return handleRequest(job.body, job.origin, guard, executor, m_pageSize,
                             Handoffs{m_logins != nullptr, m_heavy != nullptr});
    } catch (const std::bad_alloc &) {
        HandledRequest failed;
        failed.errorCode = ServiceError::OutOfMemory;
        failed.errorMessage = QStringLiteral("not enough memory for this request");
        failed.frames = {errorAnswerFrame(failed.errorCode, failed.errorMessage)};
        return failed;
    }
}

void WorkerPool::run(int index)
{
    QString error;
    std::unique_ptr<RequestExecutor> executor = m_factory(&error);
    reportOpened(executor != nullptr, error);
    if (!executor) {
        logLine(LogLevel::Error, QStringLiteral("worker %1: cannot open the database: %2").arg(index).arg(error));
        return;
    }
    RequestGuard guard(m_guard);
    Job job;
    while (nextJob(&job)) {
        // A cancelled job is skipped without calling done.
        if (job.cancelled->load())
            continue;
        HandledRequest handled = handleOrReportMemory(job, guard, *executor);
        if (handled.passedTo != PassedTo::None) {
            passOn(std::move(job), handled.passedTo, handled.clientKey);
            // Resetting the moved-from job releases its callback and cancel flag before the worker
            // waits for the next job.
            job = Job();
            continue;
        }
        if (handled.errorCode != ServiceError::Ok)
            logLine(LogLevel::Warning, QStringLiteral("request (client key \"%1\") of %2 answered with error %3: %4")
                                           .arg(handled.clientKey, job.origin.name, handled.errorCode, handled.errorMessage));
        job.done(std::move(handled));
        job = Job();
    }
}

} // namespace qx::mw
