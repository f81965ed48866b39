#include "tests/support/TrayProbe.h"

namespace {

BOOL CALLBACK CollectIcon(HWND window, LPARAM param) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "__winex11_tray_icon") == 0) reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> TrayIconWindows() {
    std::vector<HWND> icons;
    HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
    if (!tray || !IsWindowVisible(tray)) return icons;
    EnumChildWindows(tray, &CollectIcon, reinterpret_cast<LPARAM>(&icons));
    return icons;
}

int TrayIconCount() { return static_cast<int>(TrayIconWindows().size()); }

bool WaitForTrayIconCount(int expected, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (TrayIconCount() == expected) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
}
