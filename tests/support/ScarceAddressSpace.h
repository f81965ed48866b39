#pragma once
// Memory that runs out for real in this 32-bit process: while the object
// lives, its free address space is only a few blocks of kRoomBytes, where the
// heap still grows and small allocations succeed, and one block of the size
// asked for (none when 0). Nothing is committed: reserving costs no memory.

#include "tests/support/ScopedTestWin.h"

#include <cstddef>
#include <vector>

class ScarceAddressSpace {
public:
    static constexpr size_t kRoomBytes = size_t{2} << 20;

    explicit ScarceAddressSpace(size_t blockBytes = 0);

private:
    std::vector<ScopedReservation> reserved_;
};

// The free block that one heap allocation of that many bytes fills, leaving
// no room for a second block of 64 KiB or more.
size_t BlockFitting(size_t bytes);
