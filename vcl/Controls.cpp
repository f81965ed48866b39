/*
 * Gives child controls their shared behaviour: creation, style queries, focus and the routing of
 * notifications. A parent hands its messages to ReflectNotification, which finds the control
 * behind the source window and calls its HandleNotification; a false result leaves the message to
 * the parent's own handling.
 */
#include "vcl/Controls.h"

#include <windowsx.h>

bool TWinControl::Visible() const {
    return (GetWindowLongA(Handle(), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool TWinControl::TabStop() const {
    return (GetWindowLongA(Handle(), GWL_STYLE) & WS_TABSTOP) != 0;
}

void TWinControl::SetTabStop(bool Value) {
    LONG style = GetWindowLongA(Handle(), GWL_STYLE);
    SetWindowLongA(Handle(), GWL_STYLE, Value ? style | WS_TABSTOP : style & ~WS_TABSTOP);
}

bool TWinControl::Focused() const {
    return GetFocus() == Handle();
}

void TWinControl::SetFocus() {
    ::SetFocus(Handle());
}

void TWinControl::CreateControl(TWinControl& Parent, int Id, const char* ClassName, const std::string& Text,
                                DWORD Style, DWORD ExStyle, const TBounds& Bounds) {
    CreateSubclassedWindow(ClassName, ExStyle, Text, WS_CHILD | Style, Bounds.Left, Bounds.Top, Bounds.Width,
                           Bounds.Height, Parent.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)));
    // The control borrows the parent's font handle without copying it, so that font must outlive
    // its use here.
    SendMessageA(Handle(), WM_SETFONT, SendMessageA(Parent.Handle(), WM_GETFONT, 0, 0), FALSE);
}

LRESULT TWinControl::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_MOUSEMOVE) MouseMoved(LParam);
    return DefaultHandler(Msg, WParam, LParam);
}

bool TWinControl::HandleNotification(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

bool TWinControl::ReflectNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    HWND source = nullptr;
    switch (Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // For these messages lParam is the control's window; it is null for a menu command.
        source = reinterpret_cast<HWND>(LParam);
        break;
    case WM_NOTIFY:
        source = reinterpret_cast<NMHDR*>(LParam)->hwndFrom;
        break;
    default:
        return false;
    }
    // The cast gives null for a window object that is not a TWinControl, and the message then
    // counts as unhandled.
    auto* control = dynamic_cast<TWinControl*>(FromHandle(source));
    return control && control->HandleNotification(Msg, WParam, LParam, Result);
}

void TWinControl::MouseMoved(LPARAM LParam) {
    // These macros keep the sign: under mouse capture, positions left of or above the client area
    // are negative.
    if (OnMouseMove) OnMouseMove(this, GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam));
}
