#pragma once
// The tray icon's menu, opened as a user opens it: a right click on the icon.

#include <windows.h>

namespace acceptance {

// Sends the right click and returns the menu once it stays open, or nullptr.
// Under Wine a menu opened within moments of the window going to the tray
// can close by itself at once (the focus change of the hide arrives after
// it); the user then clicks again, and so does this, a few times.
HWND OpenTrayMenu(HWND form, DWORD processId);

}  // namespace acceptance
