#pragma once
// How much memory the pictures that a sweep converts at once may take
// together. A 32-bit process has one address space for them all: the budget
// leaves most of its largest free block to whatever needs it, and a picture
// larger than the whole budget is converted alone, as if no worker ran.

#include <cstdint>

inline constexpr uint64_t kLargestConversionBudget = uint64_t{512} << 20;
// What each worker brings into the budget at least: its thread's stacks,
// which take about 3 MiB of address space under Wine, and room for a
// picture of 1920x1080.
inline constexpr uint64_t kBudgetPerWorker = uint64_t{16} << 20;

// A quarter of the largest free block, at most kLargestConversionBudget.
uint64_t ConversionBudget(uint64_t largestFreeBlock);

// At most wanted, as many workers as the budget has room for.
unsigned WorkersWithin(uint64_t budget, unsigned wanted);

// The largest block of address space that this process can have now.
uint64_t LargestFreeBlock();

// What a picture of width x height declares it may take while it is
// converted: its pixels at 4 bytes each (3 for the picture, one to spare for
// the decoders' and the encoder's own), and its JPEG at its largest.
uint64_t PictureCost(uint32_t width, uint32_t height);

// A picture whose cost is over the budget is converted alone.
bool ConvertsAlone(uint64_t cost, uint64_t budget);

// Whether a picture of that cost may start while the others in flight hold
// heldByOthers: when it fits beside them; one that converts alone once
// nothing else is held.
bool MayStart(uint64_t cost, uint64_t heldByOthers, uint64_t budget);
