#pragma once
// Real input for the shown options window: the cursor is moved and the
// buttons pressed through the system's input queue, so hit testing decides
// which window gets each message.

#include "vcl/Forms.h"

#include <windows.h>

inline POINT ScreenPoint(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

inline POINT CentreOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return ScreenPoint(window, client.right / 2, client.bottom / 2);
}

// Wine queues a WM_MOUSEMOVE for every SetCursorPos.
inline void MoveMouseTo(POINT point) {
    SetCursorPos(point.x, point.y);
    Application->ProcessMessages();
}

inline void PressLeftButton(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    Application->ProcessMessages();
}

inline void ClickAt(POINT point) {
    MoveMouseTo(point);
    PressLeftButton(true);
    PressLeftButton(false);
}

inline void DragFromTo(POINT from, POINT to) {
    MoveMouseTo(from);
    PressLeftButton(true);
    MoveMouseTo(to);
    PressLeftButton(false);
}

inline void PressKey(UINT key) {
    PostMessageA(GetFocus(), WM_KEYDOWN, key, 0);
    PostMessageA(GetFocus(), WM_KEYUP, key, 0xC0000000);
    Application->ProcessMessages();
}

inline void TypeText(HWND edit, const char* text) {
    for (const char* c = text; *c; ++c) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
    Application->ProcessMessages();
}
