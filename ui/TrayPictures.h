#pragma once

#include "base/ScopedWin.h"

// The tray picture with this icon resource id (app/resource.h), 32x32. Until
// the program's resources carry it, a drawing of our own stands in.
ScopedIcon LoadTrayPicture(int ResourceId);
