/*
 * Holds icons for others to use and runs a timer on a message-only window, whose WM_TIMER ends in
 * OnTimer. Changes to the enabled state or interval go through Update, which restarts the system
 * timer.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Forms.h"

void TImage::Create(TWinControl& Parent, int Id, const TBounds& Bounds) {
    CreateControl(Parent, Id, "STATIC", "", SS_ICON, 0, Bounds);
}

void TImage::SetIcon(ScopedIcon Icon) {
    icon_ = std::move(Icon);
    SendMessageA(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon_.get()), 0);
}

HICON TImage::IconHandle() {
    return icon_.get();
}

TTimer::TTimer() : window_(*this) {
    window_.Create();
    // With the defaults the timer starts during construction, before OnTimer is assigned; a tick
    // without a handler does nothing.
    Update();
}

void TTimer::SetOwner(TForm& Owner) {
    Owner.AddStopOnDestroy([this] { SetEnabled(false); });
}

void TTimer::SetEnabled(bool Value) {
    enabled_ = Value;
    Update();
}

void TTimer::SetInterval(UINT Value) {
    interval_ = Value;
    Update();
}

// An interval of 0 means no ticks at all.
void TTimer::Update() {
    // Killed first, so disabling or a zero interval leaves none running.
    KillTimer(window_.Handle(), kTimerId);
    if (enabled_ && interval_ != 0) SetTimer(window_.Handle(), kTimerId, interval_, nullptr);
}

void TTimer::TTimerWindow::Create() {
    CreateOwnWindow("TTimerWindow", 0, nullptr, 0, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

LRESULT TTimer::TTimerWindow::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_TIMER && WParam == kTimerId) {
        if (owner_.OnTimer) owner_.OnTimer(&owner_);
        return 0;
    }
    return DefaultHandler(Msg, WParam, LParam);
}
