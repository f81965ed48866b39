/*
 * Makes a label behave as a link: blue, underlined, and opened by a left press and release that
 * both fall on it. HandleMessage remembers the press in pressed_ and captures the mouse, so the
 * release arrives even from outside the label. The colours are given in HandleNotification, in
 * answer to WM_CTLCOLORSTATIC.
 */
#include "vcl/WEBLabel.h"

#include <shellapi.h>

void TWEBLabel::Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption,
                       const std::string& Url) {
    TLabel::Create(Parent, Id, Bounds, Caption);
    // Needs the window to exist, since it copies the font the window is using.
    SetUnderlined();
    url_ = Url;
}

LRESULT TWEBLabel::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
        return TRUE;
    // The static class counts double clicks: a quick second press comes as one.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressed_ = true;
        SetCapture(Handle());
        return 0;
    case WM_LBUTTONUP: {
        // Read before ReleaseCapture, whose WM_CAPTURECHANGED clears pressed_ as well.
        bool wasPressed = pressed_;
        pressed_ = false;
        if (GetCapture() == Handle()) ReleaseCapture();
        RECT client{};
        GetClientRect(Handle(), &client);
        POINT point{static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam))};
        if (wasPressed && PtInRect(&client, point)) Open();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture cancels the press, so a later release opens nothing.
        pressed_ = false;
        break;
    default:
        break;
    }
    return TLabel::HandleMessage(Msg, WParam, LParam);
}

bool TWEBLabel::HandleNotification(UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
    if (Msg != WM_CTLCOLORSTATIC) return false;
    HDC dc = reinterpret_cast<HDC>(WParam);
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    Result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

void TWEBLabel::Open() {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    ShellExecuteA(GetAncestor(Handle(), GA_ROOT), "open", url_.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    SetCursor(previous);
}
