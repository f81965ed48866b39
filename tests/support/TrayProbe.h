#pragma once
// Counts the icons in Wine's stand-alone tray: a top-level window of class
// "__winex11_standalone_tray", visible while it holds at least one icon, with
// one "__winex11_tray_icon" child per icon. The tray is the desktop's, so
// this counts the icons of every process.

#include "tests/support/WaitLimit.h"

#include <windows.h>

#include <vector>

// The icons' windows; none when the tray window is absent or hidden.
std::vector<HWND> TrayIconWindows();
int TrayIconCount();

// Handles this thread's messages until the count is reached or the time is
// up; returns whether it was reached.
bool WaitForTrayIconCount(int expected, DWORD timeoutMs = kWaitLimitMs);
