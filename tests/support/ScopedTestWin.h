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

// Address space reserved with VirtualAlloc(MEM_RESERVE).
struct ReservationTraits {
    using Type = void*;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type p) { return p != nullptr; }
    static void Close(Type p) { VirtualFree(p, 0, MEM_RELEASE); }
};

using ScopedBrush = Scoped<GdiObjectTraits<HBRUSH>>;
using ScopedBitmap = Scoped<GdiObjectTraits<HBITMAP>>;
using ScopedWindow = Scoped<WindowTraits>;
using ScopedWindowsHook = Scoped<WindowsHookTraits>;
using ScopedReservation = Scoped<ReservationTraits>;

// A top-down 32-bit DIB section, its pixels at *bits; empty when it cannot be made.
inline ScopedBitmap TopDownDib32(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return ScopedBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
}
