#include "tests/support/ScarceAddressSpace.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Where VirtualAlloc puts a reservation of its own choosing.
constexpr size_t kGranularity = size_t{64} << 10;
constexpr int kRooms = 32;

ScopedReservation Reserve(void* at, size_t bytes) {
    return ScopedReservation(VirtualAlloc(at, bytes, MEM_RESERVE, PAGE_NOACCESS));
}

// A block of bytes held until the rest of the address space is reserved,
// and a reservation right after it, so that released it stays that size.
ScopedReservation Placeholder(size_t bytes, std::vector<ScopedReservation>& reserved) {
    ScopedReservation probe = Reserve(nullptr, bytes + kGranularity);
    if (!probe) throw std::runtime_error("no free block of " + std::to_string(bytes) + " bytes to keep");
    char* at = static_cast<char*>(probe.get());
    probe.reset();
    ScopedReservation placeholder = Reserve(at, bytes);
    ScopedReservation after = Reserve(at + bytes, kGranularity);
    if (!placeholder || !after) throw std::runtime_error("the free block to keep was taken");
    reserved.push_back(std::move(after));
    return placeholder;
}

}  // namespace

ScarceAddressSpace::ScarceAddressSpace(size_t blockBytes) {
    // Grown now: once the space is taken, a larger vector might find none.
    reserved_.reserve(4096);
    std::vector<ScopedReservation> placeholders;
    for (int room = 0; room < kRooms; ++room) placeholders.push_back(Placeholder(kRoomBytes, reserved_));
    if (blockBytes != 0) placeholders.push_back(Placeholder(blockBytes, reserved_));
    for (size_t bytes = size_t{1} << 30; bytes >= kGranularity; bytes /= 2) {
        while (ScopedReservation piece = Reserve(nullptr, bytes)) {
            if (reserved_.size() == reserved_.capacity()) throw std::runtime_error("too many pieces of free space");
            reserved_.push_back(std::move(piece));
        }
    }
}

size_t BlockFitting(size_t bytes) {
    // A large heap block is a region of its own, its header in the first page.
    constexpr size_t kPage = 4096;
    return (bytes + kPage + kGranularity - 1) / kGranularity * kGranularity;
}
