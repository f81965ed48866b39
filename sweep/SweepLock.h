#pragma once
// Two copies of the program (one from the Startup folder, one started by
// hand) must not sweep the same folders at once: both would convert the
// same screenshots. The copy that sweeps holds this lock of the session.

#include "base/ScopedWin.h"

struct SweepLock {
    ScopedHeldMutex held;
    bool heldByAnotherCopy = false;
};

// Takes the lock without waiting. When it cannot be made at all, the sweep
// goes on without it, as a single copy would.
SweepLock TakeSweepLock();
