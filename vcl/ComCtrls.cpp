/*
 * Wraps the track bar and status bar common controls. Getters and setters talk to the window by
 * message, so the control itself holds the position and panel texts. Kept here are only the range,
 * used for clamping, and the panel edges, which the status bar takes as one array. Create has to
 * run before the other methods, which need the window.
 */
#include "vcl/ComCtrls.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

void TTrackBar::Create(TWinControl& Parent, int Id, const TBounds& Bounds) {
    CreateControl(Parent, Id, TRACKBAR_CLASSA, "",
                  WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS, 0, Bounds);
    // Sends the stored range, 0 to 10 by default, so that the window agrees with what SetPosition
    // clamps to.
    SetRange(min_, max_);
}

void TTrackBar::SetRange(int Min, int Max) {
    min_ = Min;
    max_ = Max;
    SendMessageA(Handle(), TBM_SETRANGEMIN, FALSE, Min);
    // Only this second message asks for a redraw, when both ends are set.
    SendMessageA(Handle(), TBM_SETRANGEMAX, TRUE, Max);
}

void TTrackBar::SetFrequency(int Frequency) {
    SendMessageA(Handle(), TBM_SETTICFREQ, Frequency, 0);
}

void TTrackBar::SetLineSize(int Size) {
    SendMessageA(Handle(), TBM_SETLINESIZE, 0, Size);
}

void TTrackBar::SetPageSize(int Size) {
    SendMessageA(Handle(), TBM_SETPAGESIZE, 0, Size);
}

int TTrackBar::Position() const {
    return static_cast<int>(SendMessageA(Handle(), TBM_GETPOS, 0, 0));
}

void TTrackBar::SetPosition(int Value) {
    int position = std::clamp(Value, min_, max_);
    if (position == Position()) return;
    SendMessageA(Handle(), TBM_SETPOS, TRUE, position);
    // TBM_SETPOS sends the parent no scroll message, so the event is raised here.
    if (OnChange) OnChange(this);
}

LRESULT TTrackBar::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_SETFOCUS) {
        LRESULT result = TWinControl::HandleMessage(Msg, WParam, LParam);
        if (OnEnter) OnEnter(this);
        return result;
    }
    return TWinControl::HandleMessage(Msg, WParam, LParam);
}

bool TTrackBar::HandleNotification(UINT Msg, WPARAM, LPARAM, LRESULT& Result) {
    if (Msg != WM_HSCROLL && Msg != WM_VSCROLL) return false;
    if (OnChange) OnChange(this);
    Result = 0;
    return true;
}

void TStatusBar::Create(TWinControl& Parent, int Id, const TBounds& Bounds) {
    // CCS_NORESIZE | CCS_NOPARENTALIGN: the bar keeps the bounds it is given.
    CreateControl(Parent, Id, STATUSCLASSNAMEA, "", WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, Bounds);
}

void TStatusBar::AddPanel(int Width) {
    // Parts are given by right edge, not width: widths 100 and 50 become edges 100 and 150.
    panelEdges_.push_back((panelEdges_.empty() ? 0 : panelEdges_.back()) + Width);
    SendMessageA(Handle(), SB_SETPARTS, panelEdges_.size(), reinterpret_cast<LPARAM>(panelEdges_.data()));
}

std::string TStatusBar::PanelText(int Index) const {
    int length = LOWORD(SendMessageA(Handle(), SB_GETTEXTLENGTHA, Index, 0));
    // One byte extra for the terminator SB_GETTEXTA writes; the resize below drops it.
    std::string text(length + 1, '\0');
    SendMessageA(Handle(), SB_GETTEXTA, Index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

void TStatusBar::SetPanelText(int Index, const std::string& Text) {
    SendMessageA(Handle(), SB_SETTEXTA, Index, reinterpret_cast<LPARAM>(Text.c_str()));
}
