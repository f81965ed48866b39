#pragma once
// Counts the icons in Wine's stand-alone tray: a top-level window of class
// "__winex11_standalone_tray", visible while it holds at least one icon, with
// one "__winex11_tray_icon" child per icon.

#include <windows.h>

// 0 when the tray window is absent or hidden.
int TrayIconCount();

// Handles this thread's messages until the count is reached or the time is
// up; returns whether it was reached.
bool WaitForTrayIconCount(int expected, DWORD timeoutMs = 5000);
