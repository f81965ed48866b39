#pragma once
// Screenshots decoded and encoded ahead of the sweep on worker threads, each
// with buffers of its own, below normal priority so that a game started
// again keeps its time. The sweep's thread takes their JPEGs strictly in
// listing order and does all the work on the player's folders itself. A
// worker reads its source and writes nothing, so what it did ahead and was
// not taken is memory only: it goes with this object, or with the process.
//
// The workers run at most twice their number of screenshots ahead of the one
// the sweep takes next, so that the work dropped at a stop is little.
//
// The pictures in flight share one budget of memory (ConversionBudget.h),
// given out in listing order as each picture's header tells its size. A
// worker holds the cost of the picture its buffers were sized for, and a JPEG
// not yet taken its bytes; a worker that waits gives its share back while the
// picture whose turn it is waits for memory, so that a picture over the
// whole budget gets it all and converts alone, after the ones before it have
// been taken, before any after it.

#include "imaging/PictureFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

// Converts screenshot index into buffers and returns its JPEG, the part of
// buffers.jpeg that holds it; sized goes to the decoder (PictureSizeHook).
using ScreenshotConversion =
    std::function<std::span<const uint8_t>(size_t index, ConversionBuffers& buffers, const PictureSizeHook& sized)>;

// A worker's conversion of one screenshot: the JPEG, or what it threw.
struct Converted {
    std::vector<uint8_t> jpeg;
    std::exception_ptr failure;
};

// How often the sweep's thread asks keepGoing while it waits for a worker.
inline constexpr std::chrono::milliseconds kAnswerEvery{100};

class ConversionWorkers {
public:
    // Starts up to workers threads over screenshots first to count - 1;
    // fewer when no more can be started, none at all possibly.
    ConversionWorkers(size_t first, size_t count, unsigned workers, uint64_t budget, ScreenshotConversion convert);
    // Stops the workers and waits for them to end: each ends the picture in
    // hand first.
    ~ConversionWorkers();
    ConversionWorkers(const ConversionWorkers&) = delete;
    ConversionWorkers& operator=(const ConversionWorkers&) = delete;

    size_t started() const { return workers_.size(); }

    // Screenshot index, taken once, each after the ones before it. Waits for
    // its worker, asking keepGoing every kAnswerEvery meanwhile; nullopt when
    // that said stop.
    std::optional<Converted> Take(size_t index, const std::function<bool()>& keepGoing);

private:
    struct Worker {
        ConversionBuffers buffers;
        uint64_t held = 0;  // of the budget, for the picture its buffers are sized for
        std::thread thread;
    };
    struct Stopping {};

    void Work(Worker& worker);
    // Returns whether the picture converts alone.
    bool WaitForMemory(Worker& worker, size_t index, uint64_t cost);
    void Finish(Worker& worker, size_t index, Converted converted, bool alone);
    void Decide(size_t index);
    // Under mutex_: its buffers released and their share of the budget with
    // them, for whoever waits.
    void GiveBack(Worker& worker);
    static void Release(Worker& worker) { worker.buffers = ConversionBuffers(); }

    const size_t count_;
    const uint64_t budget_;
    const ScreenshotConversion convert_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_: the next screenshot a worker takes, and the next the
    // sweep takes; the one whose memory is given next, after every one
    // before it has had it or ended without it; what the workers and the
    // JPEGs not yet taken hold of the budget.
    size_t next_ = 0;
    size_t taken_ = 0;
    size_t ahead_ = 0;
    size_t turn_ = 0;
    std::vector<bool> decided_;
    uint64_t held_ = 0;
    bool turnWaitsForMemory_ = false;
    std::vector<std::optional<Converted>> done_;
    bool stopping_ = false;

    std::vector<std::unique_ptr<Worker>> workers_;
};
