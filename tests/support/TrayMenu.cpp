#include "tests/support/TrayMenu.h"

#include "tests/support/Driver.h"

namespace acceptance {

namespace {

constexpr int kClicks = 3;
constexpr DWORD kOpensWithinMs = 2000;
constexpr DWORD kStaysOpenMs = 150;

}  // namespace

HWND OpenTrayMenu(HWND form, DWORD processId) {
    for (int click = 0; click < kClicks; ++click) {
        driver::TrayMouse(form, WM_RBUTTONDOWN);
        // A menu that closes at once may never be seen open.
        HWND menu = driver::WaitForPopupMenu(processId, kOpensWithinMs);
        if (!menu) continue;
        Sleep(kStaysOpenMs);
        if (IsWindow(menu) && IsWindowVisible(menu)) return menu;
    }
    return nullptr;
}

}  // namespace acceptance
