#pragma once

#include "base/ScopedWin.h"

// The 32x32 tray picture with this icon resource id (app/resource.h).
ScopedIcon LoadTrayPicture(int ResourceId);
