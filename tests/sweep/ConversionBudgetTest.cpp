// The rule that shares memory among the pictures a sweep converts at once.

#include "sweep/ConversionBudget.h"

#include "tests/support/ScopedTestWin.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks the memory budget's arithmetic at its edges, one byte or one step to either side of each
// limit. Picture costs go through the admission rule first, then the budget is derived from a free
// block and divided among workers, and last the free block itself is tried with real reservations.
constexpr uint64_t kMiB = uint64_t{1} << 20;

// 1920x1080 at 4 bytes a pixel, and its largest JPEG: 1920x1088 in whole
// 16x16 units at 3 bytes, and 2048 for the headers.
constexpr uint64_t kFullHdCost = 1920 * 1080 * 4 + 1920 * 1088 * 3 + 2048;

struct AdmissionCase {
    const char* name;
    uint32_t width, height;
    // Both in bytes, like the cost they are weighed against.
    uint64_t heldByOthers, budget;
    // The two are independent: alone depends on cost and budget only, mayStart also on what others
    // hold. A picture over the budget may start, but only while heldByOthers is 0.
    bool mayStart, alone;
};

class PictureAdmissionTest : public testing::TestWithParam<AdmissionCase> {};

TEST_P(PictureAdmissionTest, StartsBesideTheOthersOrAloneAtTheEdges) {
    const AdmissionCase& c = GetParam();
    const uint64_t cost = PictureCost(c.width, c.height);
    EXPECT_EQ(MayStart(cost, c.heldByOthers, c.budget), c.mayStart);
    EXPECT_EQ(ConvertsAlone(cost, c.budget), c.alone);
}

// In the odd sizes, 17x1 rounds up to 32x16 for the JPEG, while the pixels stay 17 * 4: 68 + 1536
// + 2048 = 3652 bytes, so a budget of 3651 makes it convert alone. The names become parts of test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Edges, PictureAdmissionTest,
    testing::Values(
        AdmissionCase{"FillsTheBudgetAlone", 1920, 1080, 0, kFullHdCost, true, false},
        AdmissionCase{"JustOverTheBudgetStartsAlone", 1920, 1080, 0, kFullHdCost - 1, true, true},
        AdmissionCase{"JustOverTheBudgetWaitsForTheLastByteHeld", 1920, 1080, 1, kFullHdCost - 1, false, true},
        AdmissionCase{"FillsWhatTheOthersLeave", 1920, 1080, 100, kFullHdCost + 100, true, false},
        AdmissionCase{"OneByteMoreThanTheOthersLeave", 1920, 1080, 101, kFullHdCost + 100, false, false},
        AdmissionCase{"OddSizesInWholeUnits", 17, 1, 0, 17 * 4 + 32 * 16 * 3 + 2048, true, false},
        AdmissionCase{"OddSizesJustOver", 17, 1, 0, 17 * 4 + 32 * 16 * 3 + 2047, true, true},
        AdmissionCase{"SixteenThousandSquareAlone", 16384, 16384, 0, kLargestConversionBudget, true, true},
        AdmissionCase{"SixteenThousandSquareBesideAnother", 16384, 16384, 1, kLargestConversionBudget, false, true}),
    [](const testing::TestParamInfo<AdmissionCase>& info) { return std::string(info.param.name); });

TEST(ConversionBudget, IsAQuarterOfTheLargestFreeBlockAtMostItsLimit) {
    EXPECT_EQ(ConversionBudget(0), 0u);
    EXPECT_EQ(ConversionBudget(1008 * kMiB), 252 * kMiB);
    // Four bytes less in the block make one byte less of budget; four more, below, change nothing
    // because the limit holds.
    EXPECT_EQ(ConversionBudget(4 * kLargestConversionBudget - 4), kLargestConversionBudget - 1);
    EXPECT_EQ(ConversionBudget(4 * kLargestConversionBudget), kLargestConversionBudget);
    EXPECT_EQ(ConversionBudget(4 * kLargestConversionBudget + 4), kLargestConversionBudget);
}

TEST(ConversionBudget, GivesEachWorkerItsShare) {
    EXPECT_EQ(WorkersWithin(2 * kBudgetPerWorker, 15), 2u);
    EXPECT_EQ(WorkersWithin(2 * kBudgetPerWorker - 1, 15), 1u);
    // Less than one full share gives no worker at all, not a minimum of one.
    EXPECT_EQ(WorkersWithin(kBudgetPerWorker - 1, 15), 0u);
    // Here the number of workers asked for is the bound, not the budget.
    EXPECT_EQ(WorkersWithin(kLargestConversionBudget, 4), 4u);
}

// The whole address space counts, a large-address-aware one's above 2 GiB
// too: the block found can be had in one reservation, and no larger.
TEST(ConversionBudget, LargestFreeBlockIsTheLargestReservationThereIs) {
    constexpr size_t kGranularity = size_t{64} << 10;
    const uint64_t largest = LargestFreeBlock();
    ASSERT_GT(largest, 0u);
    // Reserving takes address space without committing memory, so the sizes can be this large.
    EXPECT_FALSE(ScopedReservation(
        VirtualAlloc(nullptr, static_cast<size_t>(largest) + kGranularity, MEM_RESERVE, PAGE_NOACCESS)));
    EXPECT_TRUE(ScopedReservation(VirtualAlloc(nullptr, static_cast<size_t>(largest), MEM_RESERVE, PAGE_NOACCESS)));
}

}  // namespace
