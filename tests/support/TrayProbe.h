#pragma once
// Counts the icons in Wine's stand-alone tray: a top-level window of class
// "__winex11_standalone_tray", visible while it holds at least one icon, with
// one "__winex11_tray_icon" child per icon. The tray is the desktop's, so
// this counts the icons of every process.

#include "tests/support/WaitLimit.h"

#include <windows.h>

#include <string>
#include <vector>

// The icons' windows; none when the tray window is absent or hidden.
std::vector<HWND> TrayIconWindows();
int TrayIconCount();

// The tip the tray shows for the icon: the text of the icon's tool in the
// tray's tooltip, read in the tray's own process; empty when it has none.
std::string TrayIconTip(HWND icon);

// Handles this thread's messages until the count is reached or the time is
// up; returns whether it was reached.
bool WaitForTrayIconCount(int expected, DWORD timeoutMs = kWaitLimitMs);
