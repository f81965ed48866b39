#include "sweep/ConversionBudget.h"

#include "imaging/JpegEncoder.h"
#include "imaging/PictureStorage.h"

#include <windows.h>

#include <algorithm>

uint64_t ConversionBudget(uint64_t largestFreeBlock) {
    return std::min(largestFreeBlock / 4, kLargestConversionBudget);
}

unsigned WorkersWithin(uint64_t budget, unsigned wanted) {
    return static_cast<unsigned>(std::min<uint64_t>(wanted, budget / kBudgetPerWorker));
}

// Found by trying: Wine keeps the address space above 2 GiB as a
// reservation of its own, which VirtualQuery shows as taken while
// VirtualAlloc gives it out.
uint64_t LargestFreeBlock() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uint64_t granularity = system.dwAllocationGranularity;
    const uint64_t addressSpace = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress) -
                                  reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress) + 1;
    // In units of the granularity: fits holds, tooLarge does not.
    uint64_t fits = 0;
    uint64_t tooLarge = addressSpace / granularity + 1;
    while (tooLarge - fits > 1) {
        const uint64_t units = fits + (tooLarge - fits) / 2;
        void* block = VirtualAlloc(nullptr, static_cast<size_t>(units * granularity), MEM_RESERVE, PAGE_NOACCESS);
        if (block) {
            VirtualFree(block, 0, MEM_RELEASE);
            fits = units;
        } else {
            tooLarge = units;
        }
    }
    return fits * granularity;
}

uint64_t PictureCost(uint32_t width, uint32_t height) {
    return SaturatingAdd(SaturatingMultiply(uint64_t{width} * height, 4), LargestJpegBytes(width, height));
}

bool ConvertsAlone(uint64_t cost, uint64_t budget) { return cost > budget; }

bool MayStart(uint64_t cost, uint64_t heldByOthers, uint64_t budget) {
    if (ConvertsAlone(cost, budget)) return heldByOthers == 0;
    return heldByOthers <= budget - cost;
}
