#pragma once
// Windowed controls: a child window with an id, the parent's font, mouse-move
// events, and the notifications that Win32 sends to the parent handed back to
// the control that caused them (so a control inside a group box still reaches
// the form's handlers through its own events).

#include "vcl/Window.h"

#include <string>

class TWinControl : public TWindow {
public:
    TMouseMoveEvent OnMouseMove;

    // The window's own WS_VISIBLE, whatever its parent's: for a form, whether it is shown.
    bool Visible() const;
    bool TabStop() const;
    void SetTabStop(bool Value);
    bool Focused() const;
    void SetFocus();

protected:
    void CreateControl(TWinControl& Parent, int Id, const char* ClassName, const std::string& Text, DWORD Style,
                       DWORD ExStyle, const TBounds& Bounds);

    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

    // A notification that Win32 sent to the parent about this control
    // (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLOR*). True when
    // handled, with the parent's answer in Result.
    virtual bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);
    // Called by a parent for each message; hands notifications to their control.
    static bool ReflectNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);

    void MouseMoved(LPARAM LParam);
};
