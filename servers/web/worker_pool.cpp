/*
 * Jobs wait in a deque under one mutex. tryPost appends a job and wakes one thread, and each
 * thread loops in work(), taking jobs from the front. On stopping, threads keep draining the queue
 * and return only once it is empty.
 */
#include "servers/web/worker_pool.h"

namespace qx::web {

WorkerPool::WorkerPool(int threads, int maxQueued) : m_maxQueued(size_t(maxQueued))
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

bool WorkerPool::tryPost(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_jobs.size() >= m_maxQueued)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job runs outside the lock, so other threads can post and take jobs meanwhile.
        job();
    }
}

} // namespace qx::web
