#pragma once

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

class Stopwatch {
public:
    Stopwatch() { QueryPerformanceCounter(&start_); }

    double Milliseconds() const {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER start_;
};

inline double Median(std::vector<double> samples) {
    if (samples.empty()) throw std::logic_error("median of no samples");
    std::sort(samples.begin(), samples.end());
    size_t middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// Small pictures are measured more often, to about kMeasureBudgetMs per
// figure, so that their medians hold still on a busy machine.
inline constexpr double kMeasureBudgetMs = 100;
inline constexpr int kMaximumRepetitions = 200;

// run() measures one repetition itself and returns its milliseconds, so that
// it can prepare files untimed. A first run warms the caches and the heap and
// is not counted; at least `repetitions` follow.
template <class Run>
double MedianOfRuns(int repetitions, Run&& run) {
    double first = run();
    if (first > 0)
        repetitions = std::clamp(static_cast<int>(kMeasureBudgetMs / first), repetitions, kMaximumRepetitions);
    std::vector<double> samples;
    for (int i = 0; i < repetitions; ++i) samples.push_back(run());
    return Median(std::move(samples));
}

// Exactly `runs` runs, for runs that each prepare files of their own.
template <class Run>
double MedianOfFixedRuns(int runs, Run&& run) {
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) samples.push_back(run());
    return Median(std::move(samples));
}

template <class Body>
double Milliseconds(Body&& body) {
    Stopwatch watch;
    body();
    return watch.Milliseconds();
}

// The median and the quartiles of ratios, each of two figures measured one
// right after the other: on a shared machine a busy moment then falls on
// both sides of a ratio alike.
struct PairedRatio {
    double median = 0;
    double low = 0;   // first quartile
    double high = 0;  // third quartile
};

inline PairedRatio RatioOfPairs(std::vector<double> ratios) {
    if (ratios.empty()) throw std::logic_error("ratio of no pairs");
    std::sort(ratios.begin(), ratios.end());
    return {Median(ratios), ratios[(ratios.size() - 1) / 4], ratios[ratios.size() - 1 - (ratios.size() - 1) / 4]};
}

template <class Body>
double MedianMilliseconds(int repetitions, Body&& body) {
    return MedianOfRuns(repetitions, [&] {
        Stopwatch watch;
        body();
        return watch.Milliseconds();
    });
}
