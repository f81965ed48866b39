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

uint64_t LargestFreeBlock() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto address = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
    const auto end = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    uint64_t largest = 0;
    MEMORY_BASIC_INFORMATION region;
    while (address < end && VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region) == sizeof region) {
        if (region.State == MEM_FREE) largest = std::max<uint64_t>(largest, region.RegionSize);
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        // The last region may end at the top of the address space.
        if (next <= address) break;
        address = next;
    }
    return largest;
}

uint64_t PictureCost(uint32_t width, uint32_t height) {
    return SaturatingAdd(SaturatingMultiply(uint64_t{width} * height, 4), LargestJpegBytes(width, height));
}

bool ConvertsAlone(uint64_t cost, uint64_t budget) { return cost > budget; }

bool MayStart(uint64_t cost, uint64_t heldByOthers, uint64_t budget) {
    if (ConvertsAlone(cost, budget)) return heldByOthers == 0;
    return heldByOthers <= budget - cost;
}
