#include "sweep/ConversionWorkers.h"

#include "sweep/ConversionBudget.h"

#include <windows.h>

#include <utility>

ConversionWorkers::ConversionWorkers(size_t first, size_t count, unsigned workers, uint64_t budget,
                                     ScreenshotConversion convert)
    : count_(count), budget_(budget), convert_(std::move(convert)), next_(first), taken_(first),
      ahead_(size_t{2} * workers), turn_(first), decided_(count), done_(count) {
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        try {
            auto worker = std::make_unique<Worker>();
            worker->thread = std::thread([this, started = worker.get()] { Work(*started); });
            workers_.push_back(std::move(worker));
        } catch (...) {
            // No memory for another thread's stack, say: the ones started do the work.
            break;
        }
    }
}

ConversionWorkers::~ConversionWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (const std::unique_ptr<Worker>& worker : workers_) worker->thread.join();
}

std::optional<Converted> ConversionWorkers::Take(size_t index, const std::function<bool()>& keepGoing) {
    auto nextAnswer = std::chrono::steady_clock::now() + kAnswerEvery;
    std::unique_lock lock(mutex_);
    while (!done_[index]) {
        changed_.wait_until(lock, nextAnswer);
        if (done_[index] || std::chrono::steady_clock::now() < nextAnswer) continue;
        // Unlocked: keepGoing may end the process (a log-off) while the
        // workers go on.
        lock.unlock();
        const bool goOn = keepGoing();
        lock.lock();
        if (!goOn) return std::nullopt;
        nextAnswer = std::chrono::steady_clock::now() + kAnswerEvery;
    }
    Converted converted = std::move(*done_[index]);
    done_[index].reset();
    held_ -= converted.jpeg.capacity();
    taken_ = index + 1;
    lock.unlock();
    changed_.notify_all();
    return converted;
}

void ConversionWorkers::Work(Worker& worker) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            // Held back by the sweep, which takes every screenshot before one
            // that waits for memory: the way opens again before that one
            // needs this worker's share.
            changed_.wait(lock, [&] { return stopping_ || next_ == count_ || next_ < taken_ + ahead_; });
            if (stopping_) return;
            if (next_ == count_) {
                // What it holds may be what a picture waits for.
                GiveBack(worker);
                return;
            }
            index = next_++;
        }
        Converted converted;
        bool alone = false;
        try {
            std::span<const uint8_t> jpeg = convert_(index, worker.buffers, [&](uint32_t width, uint32_t height) {
                alone = WaitForMemory(worker, index, PictureCost(width, height));
            });
            // The worker's own buffer goes with the JPEG, no copy made; the
            // next picture grows a new one.
            if (!jpeg.empty()) {
                converted.jpeg.swap(worker.buffers.jpeg);
                converted.jpeg.resize(jpeg.size());
            }
        } catch (const Stopping&) {
            return;
        } catch (...) {
            converted.failure = std::current_exception();
        }
        Finish(worker, index, std::move(converted), alone);
    }
}

bool ConversionWorkers::WaitForMemory(Worker& worker, size_t index, uint64_t cost) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) throw Stopping();
        if (turn_ == index) {
            const uint64_t others = held_ - worker.held;
            if (MayStart(cost, others, budget_)) {
                // Storage sized for a larger picture goes, so that a worker
                // never holds more than its picture's cost.
                const bool larger = worker.held > cost;
                held_ = others + cost;
                worker.held = cost;
                turnWaitsForMemory_ = false;
                Decide(index);
                lock.unlock();
                changed_.notify_all();
                if (larger) Release(worker);
                return ConvertsAlone(cost, budget_);
            }
            if (!turnWaitsForMemory_) {
                turnWaitsForMemory_ = true;
                changed_.notify_all();
            }
        }
        if (turnWaitsForMemory_ && worker.held > 0) {
            GiveBack(worker);
            continue;
        }
        changed_.wait(lock);
    }
}

void ConversionWorkers::GiveBack(Worker& worker) {
    Release(worker);
    held_ -= worker.held;
    worker.held = 0;
    changed_.notify_all();
}

void ConversionWorkers::Finish(Worker& worker, size_t index, Converted converted, bool alone) {
    // A picture that had the whole memory leaves none of it held.
    if (alone) Release(worker);
    {
        std::lock_guard lock(mutex_);
        if (alone) {
            held_ -= worker.held;
            worker.held = 0;
        }
        held_ += converted.jpeg.capacity();
        // One that failed or was empty before it asked for memory.
        Decide(index);
        done_[index] = std::move(converted);
    }
    changed_.notify_all();
}

void ConversionWorkers::Decide(size_t index) {
    decided_[index] = true;
    while (turn_ < count_ && decided_[turn_]) ++turn_;
}
