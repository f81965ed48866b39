// LeakTarget: a small program that leaks on request, so the soak's measures
// can be shown to see each kind of leak. Its window (class "LeakTarget")
// takes WM_APP + kind with a count in wParam, leaks that many, and answers 1.

#include "tests/soak/LeakKinds.h"

#include <windows.h>

#include <cstring>

namespace {

void Leak(LeakKind kind, WPARAM count, HWND window) {
    for (WPARAM i = 0; i < count; ++i) {
        switch (kind) {
        case LeakKind::Font: CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif"); break;
        case LeakKind::Icon: CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)); break;
        case LeakKind::Window: CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, window, nullptr, nullptr, nullptr); break;
        case LeakKind::Event: CreateEventA(nullptr, FALSE, FALSE, nullptr); break;
        case LeakKind::FindHandle: {
            WIN32_FIND_DATAA found;
            FindFirstFileA("C:\\windows\\*", &found);
            break;
        }
        case LeakKind::KiB: std::memset(new char[1024], 1, 1024); break;
        }
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_APP && message < WM_APP + kLeakKinds) {
        Leak(static_cast<LeakKind>(message - WM_APP), wParam, window);
        return 1;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kLeakTargetClass;
    RegisterClassA(&windowClass);
    CreateWindowExA(0, kLeakTargetClass, "Leak target", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                    instance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
