#pragma once
// Owners for the Win32 resources only tests and the benchmark make, on the
// program's own owner template.

#include "base/ScopedWin.h"

struct WindowTraits {
    using Type = HWND;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { DestroyWindow(h); }
};

struct WindowsHookTraits {
    using Type = HHOOK;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { UnhookWindowsHookEx(h); }
};

using ScopedBrush = Scoped<GdiObjectTraits<HBRUSH>>;
using ScopedBitmap = Scoped<GdiObjectTraits<HBITMAP>>;
using ScopedWindow = Scoped<WindowTraits>;
using ScopedWindowsHook = Scoped<WindowsHookTraits>;
