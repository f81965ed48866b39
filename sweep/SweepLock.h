#pragma once
// Two copies of the program (one from the Startup folder, one started by
// hand) must not sweep the same folders at once: both would convert the
// same screenshots. The copy that sweeps holds this lock of the session.

#include "base/ScopedWin.h"

struct SweepLock {
    ScopedHeldMutex held;
    bool heldByAnotherCopy = false;
};

// Takes the lock without waiting. When it cannot be opened at all (its name
// belongs to a copy of another user or an elevated one, which refuses this
// copy access), it counts as held by another copy: a sweep without the lock
// could convert the same screenshots twice.
SweepLock TakeSweepLock();
