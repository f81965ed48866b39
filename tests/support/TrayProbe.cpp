#include "tests/support/TrayProbe.h"

namespace {

BOOL CALLBACK CountIcon(HWND window, LPARAM param) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "__winex11_tray_icon") == 0) ++*reinterpret_cast<int*>(param);
    return TRUE;
}

}  // namespace

int TrayIconCount() {
    HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
    if (!tray || !IsWindowVisible(tray)) return 0;
    int count = 0;
    EnumChildWindows(tray, &CountIcon, reinterpret_cast<LPARAM>(&count));
    return count;
}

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
