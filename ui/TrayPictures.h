#pragma once
// The tray pictures: their icon resource ids, which app/Quillmere.rc also
// includes, and their loader.

// The program icon, the executable's first icon group: it keeps the lowest id.
#define IDI_MAINICON 1
#define IDI_ICON_ENABLED 101
#define IDI_ICON_CONVERTING 102
#define IDI_ICON_DISABLED 103

#ifndef RC_INVOKED

#include "base/ScopedWin.h"

// The 32x32 tray picture with this icon resource id.
ScopedIcon LoadTrayPicture(int ResourceId);

#endif
