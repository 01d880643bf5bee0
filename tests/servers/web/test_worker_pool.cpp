// The handlers' threads and their bounded queue.
#include "servers/web/worker_pool.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <future>

using namespace std::chrono_literals;

// Each case owns its pool, so the destructor's run of queued jobs and its join are part of what is
// checked.
class TestWorkerPool : public QObject {
    Q_OBJECT

private slots:
    // With its threads busy and its queue full the pool refuses at once.
    void aFullQueueRefusesWithoutWaiting()
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> entered;
        std::atomic_int ran = 0;
        {
            // One thread and a queue of two: with the thread busy, two posts are queued and a
            // third is refused.
            qx::web::WorkerPool pool(1, 2);
            QVERIFY(pool.tryPost([&] {
                entered.set_value();
                released.wait();
                ++ran;
            }));
            // Waits until the first job holds the thread, so the next two posts must sit in the
            // queue.
            entered.get_future().wait();
            QVERIFY(pool.tryPost([&] { ++ran; }));
            QVERIFY(pool.tryPost([&] { ++ran; }));
            QElapsedTimer refusing;
            refusing.start();
            // The refusal returns false at once instead of blocking until a slot frees.
            QVERIFY(!pool.tryPost([&] { ++ran; }));
            QVERIFY(refusing.elapsed() < 1000);
            release.set_value();
            // The destructor runs what was queued before it joins.
        }
        // The blocked job plus the two queued ones make 3. The refused job never runs.
        QCOMPARE(ran.load(), 3);
    }

    void jobsRunSideBySide()
    {
        std::atomic_int running = 0;
        std::promise<void> bothIn;
        std::shared_future<void> both = bothIn.get_future().share();
        qx::web::WorkerPool pool(2, 4);
        for (int i = 0; i < 2; ++i)
            QVERIFY(pool.tryPost([&] {
                // The second job to arrive releases both, which can happen only if two threads run
                // at the same time.
                if (++running == 2)
                    bothIn.set_value();
                // A bounded wait, so a pool that runs one job at a time fails on the check below
                // instead of hanging.
                both.wait_for(5s);
            }));
        QCOMPARE(both.wait_for(5s), std::future_status::ready);
    }
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "test_worker_pool.moc"
