// The workers on their own, with conversions of the test's that touch no
// file: the order the sweep takes their work in, the budget they share, and
// their end.

#include "sweep/ConversionWorkers.h"

#include "base/ScopedWin.h"
#include "sweep/ConversionBudget.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A conversion's JPEG: its index, in the worker's own buffer.
std::span<const uint8_t> IndexAsJpeg(size_t index, ConversionBuffers& buffers) {
    buffers.jpeg.assign(1, static_cast<uint8_t>(index));
    return buffers.jpeg;
}

std::string FailureOf(const Converted& converted) {
    try {
        std::rethrow_exception(converted.failure);
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST(ConversionWorkers, GiveEachScreenshotInListingOrderWithItsFailure) {
    constexpr size_t kScreenshots = 40;
    ConversionWorkers workers(0, kScreenshots, 4, kLargestConversionBudget,
                              [](size_t index, ConversionBuffers& buffers, const PictureSizeHook& sized) {
                                  if (index % 7 == 3) throw std::runtime_error("bad " + std::to_string(index));
                                  sized(8, 8);
                                  return IndexAsJpeg(index, buffers);
                              });
    ASSERT_EQ(workers.started(), 4u);
    for (size_t index = 0; index < kScreenshots; ++index) {
        std::optional<Converted> converted = workers.Take(index, [] { return true; });
        ASSERT_TRUE(converted);
        if (index % 7 == 3) {
            EXPECT_EQ(FailureOf(*converted), "bad " + std::to_string(index));
        } else {
            EXPECT_FALSE(converted->failure) << index;
            EXPECT_EQ(converted->jpeg, std::vector<uint8_t>{static_cast<uint8_t>(index)});
        }
    }
}

// Started again after the screenshot that had to be converted with none
// running: the ones before are not converted again.
TEST(ConversionWorkers, BeginAtTheScreenshotAskedFor) {
    std::mutex mutex;
    std::set<size_t> converted;
    {
        ConversionWorkers workers(5, 9, 3, kLargestConversionBudget,
                                  [&](size_t index, ConversionBuffers& buffers, const PictureSizeHook&) {
                                      std::lock_guard lock(mutex);
                                      converted.insert(index);
                                      return IndexAsJpeg(index, buffers);
                                  });
        for (size_t index = 5; index < 9; ++index) {
            std::optional<Converted> taken = workers.Take(index, [] { return true; });
            ASSERT_TRUE(taken);
            EXPECT_EQ(taken->jpeg, std::vector<uint8_t>{static_cast<uint8_t>(index)});
        }
    }
    EXPECT_EQ(converted, (std::set<size_t>{5, 6, 7, 8}));
}

// What each conversion in flight holds, as the workers have had it granted:
// from the moment its size was told until it ends.
class Flight {
public:
    Flight(uint64_t budget, size_t large) : budget_(budget), large_(large) {}

    void Begin(size_t index, uint64_t cost) {
        std::lock_guard lock(mutex_);
        if (index == large_) {
            largeBeganAlone_ = inFlight_.empty();
            endedBeforeLarge_ = ended_;
        }
        if (inFlight_.count(large_)) smallBesideLarge_ = true;
        inFlight_[index] = cost;
        uint64_t held = 0;
        for (const auto& [_, each] : inFlight_) held += each;
        if (index != large_ && held > budget_) overBudget_ = true;
    }

    void End(size_t index) {
        std::lock_guard lock(mutex_);
        inFlight_.erase(index);
        ended_.insert(index);
    }

    bool largeBeganAlone() const { return largeBeganAlone_; }
    const std::set<size_t>& endedBeforeLarge() const { return endedBeforeLarge_; }
    bool smallBesideLarge() const { return smallBesideLarge_; }
    bool overBudget() const { return overBudget_; }

private:
    std::mutex mutex_;
    const uint64_t budget_;
    const size_t large_;
    std::map<size_t, uint64_t> inFlight_;
    std::set<size_t> ended_;
    bool largeBeganAlone_ = false;
    std::set<size_t> endedBeforeLarge_;
    bool smallBesideLarge_ = false;
    bool overBudget_ = false;
};

// Three small pictures fit the budget at once; the large one does not fit
// at all. It begins once the ones before it have ended and nothing else is
// in flight, and the ones after it wait for its end.
TEST(ConversionWorkers, PictureOverTheBudgetConvertsAloneInItsTurn) {
    constexpr size_t kScreenshots = 16;
    constexpr size_t kLarge = 7;
    const uint64_t smallCost = PictureCost(100, 100);
    const uint64_t budget = 3 * smallCost + smallCost / 2;
    ASSERT_GT(PictureCost(400, 400), budget);
    // Two workers also wait for the sweep to take, with their memory held.
    for (unsigned count : {2u, 6u}) {
        SCOPED_TRACE(std::to_string(count) + " workers");
        Flight flight(budget, kLarge);
        {
            ConversionWorkers workers(0, kScreenshots, count, budget,
                                      [&](size_t index, ConversionBuffers& buffers, const PictureSizeHook& sized) {
                                          const uint32_t side = index == kLarge ? 400 : 100;
                                          sized(side, side);
                                          flight.Begin(index, PictureCost(side, side));
                                          // Some work, so that the workers overlap.
                                          buffers.picture.pixels.assign(size_t{side} * side * 3, 1);
                                          flight.End(index);
                                          return IndexAsJpeg(index, buffers);
                                      });
            for (size_t index = 0; index < kScreenshots; ++index)
                ASSERT_TRUE(workers.Take(index, [] { return true; }));
        }
        EXPECT_TRUE(flight.largeBeganAlone());
        EXPECT_EQ(flight.endedBeforeLarge(), (std::set<size_t>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_FALSE(flight.smallBesideLarge());
        EXPECT_FALSE(flight.overBudget());
    }
}

// The sweep takes more time for each screenshot than a worker: the workers
// run no more than twice their number ahead of it, so that what a stop drops
// is little.
TEST(ConversionWorkers, RunAtMostTwiceTheirNumberAhead) {
    constexpr size_t kScreenshots = 60;
    constexpr unsigned kWorkers = 3;
    std::atomic<size_t> taken{0};
    std::atomic<size_t> furthestAhead{0};
    {
        ConversionWorkers workers(0, kScreenshots, kWorkers, kLargestConversionBudget,
                                  [&](size_t index, ConversionBuffers& buffers, const PictureSizeHook&) {
                                      const size_t ahead = index - std::min(index, taken.load());
                                      if (ahead > furthestAhead) furthestAhead = ahead;
                                      return IndexAsJpeg(index, buffers);
                                  });
        std::vector<uint8_t> work;
        for (size_t index = 0; index < kScreenshots; ++index) {
            ASSERT_TRUE(workers.Take(index, [] { return true; }));
            work.assign(size_t{4} << 20, static_cast<uint8_t>(index));
            ++taken;
        }
    }
    // A worker may start the next one while the take before it still counts.
    EXPECT_LE(furthestAhead, 2 * kWorkers);
    EXPECT_GT(furthestAhead, 0u);
}

// The sweep is told to stop while a worker is still at the screenshot it
// waits for: it is told within its wait, and the workers end.
TEST(ConversionWorkers, StopAskedWhileWaitingEndsTheWait) {
    ScopedHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    int asked = 0;
    std::optional<Converted> first, second;
    {
        ConversionWorkers workers(0, 6, 2, kLargestConversionBudget,
                                  [&](size_t index, ConversionBuffers& buffers, const PictureSizeHook&) {
                                      if (index == 1) WaitForSingleObject(release.get(), INFINITE);
                                      return IndexAsJpeg(index, buffers);
                                  });
        first = workers.Take(0, [] { return true; });
        second = workers.Take(1, [&] {
            ++asked;
            SetEvent(release.get());
            return false;
        });
    }
    ASSERT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(asked, 1);
}

// Each worker runs below normal priority, so that a game started again
// keeps its time, and has ended once the workers are gone.
TEST(ConversionWorkers, RunBelowNormalPriorityAndEndBeforeTheyGo) {
    std::mutex mutex;
    std::vector<int> priorities;
    std::vector<ScopedHandle> threads;
    const DWORD sweepThread = GetCurrentThreadId();
    bool onTheSweepsThread = false;
    {
        ConversionWorkers workers(0, 12, 3, kLargestConversionBudget,
                                  [&](size_t index, ConversionBuffers& buffers, const PictureSizeHook&) {
                                      HANDLE thread = nullptr;
                                      DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                                                      &thread, SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0);
                                      std::lock_guard lock(mutex);
                                      priorities.push_back(GetThreadPriority(GetCurrentThread()));
                                      threads.emplace_back(thread);
                                      if (GetCurrentThreadId() == sweepThread) onTheSweepsThread = true;
                                      return IndexAsJpeg(index, buffers);
                                  });
        for (size_t index = 0; index < 12; ++index) ASSERT_TRUE(workers.Take(index, [] { return true; }));
    }
    EXPECT_FALSE(onTheSweepsThread);
    EXPECT_EQ(priorities, std::vector<int>(12, THREAD_PRIORITY_BELOW_NORMAL));
    for (const ScopedHandle& thread : threads) EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
}

}  // namespace
