#pragma once
// A fixed set of threads for the handlers, which may wait on the database,
// with a bounded queue in front: a job that finds the queue full is refused
// at once, so whoever offers it never waits.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qx::web {

class WorkerPool {
public:
    WorkerPool(int threads, int maxQueued);
    // Runs the jobs already queued, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // False, and the job is dropped, when `maxQueued` jobs already wait.
    bool tryPost(std::function<void()> job);

private:
    void work();

    const size_t m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace qx::web
