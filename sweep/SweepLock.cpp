#include "sweep/SweepLock.h"

namespace {

constexpr char kSweepLockName[] = "Local\\Quillmere.Sweep";

}  // namespace

SweepLock TakeSweepLock() {
    ScopedHandle mutex(CreateMutexA(nullptr, FALSE, kSweepLockName));
    if (!mutex) return {ScopedHeldMutex(), true};
    // An abandoned lock (a copy ended while sweeping) is this copy's now.
    switch (WaitForSingleObject(mutex.get(), 0)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED: return {ScopedHeldMutex(mutex.release())};
        default: return {ScopedHeldMutex(), true};
    }
}
