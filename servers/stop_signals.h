#pragma once
// Shutdown of the servers on SIGINT/SIGTERM: the signals are blocked in every
// thread (threads inherit the mask) and the main thread waits for one.
#include <csignal>
#include <pthread.h>

namespace qx::servers {

// Call before any thread starts. A peer that goes away must not kill the
// process either, so SIGPIPE is ignored.
inline sigset_t blockStopSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// Blocks until SIGINT or SIGTERM arrives; returns its number.
inline int waitForStopSignal(const sigset_t &stopSignals)
{
    int received = 0;
    sigwait(&stopSignals, &received);
    return received;
}

} // namespace qx::servers
