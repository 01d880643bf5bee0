#pragma once
// Figures of a set of timings, shared by the benchmarks.
#include <QElapsedTimer>
#include <QList>
#include <algorithm>

struct Stats {
    double p50, p99, mean;
};

inline Stats statsOf(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples)
        sum += s;
    auto at = [&](double q) { return samples[qMin(samples.size() - 1, qsizetype(q * samples.size()))]; };
    return {at(0.5), at(0.99), sum / samples.size()};
}

// Milliseconds of each of `runs` calls of `step`, which gets the run's index.
template <typename Step>
QList<double> timed(int runs, Step step)
{
    QList<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        samples << timer.nsecsElapsed() / 1e6;
    }
    return samples;
}
