#include "vcl/StdCtrls.h"

#include <vector>

namespace {

bool WindowColours(UINT Msg, WPARAM WParam, LRESULT& Result) {
    if (Msg != WM_CTLCOLORSTATIC && Msg != WM_CTLCOLOREDIT) return false;
    HDC dc = reinterpret_cast<HDC>(WParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    Result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    return true;
}

}  // namespace

void TGroupBox::Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
    CreateControl(Parent, Id, "BUTTON", Caption, WS_VISIBLE | BS_GROUPBOX, WS_EX_CONTROLPARENT, Bounds);
}

LRESULT TGroupBox::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    LRESULT result = 0;
    if (ReflectNotification(Msg, WParam, LParam, result)) return result;
    switch (Msg) {
    // A group box is transparent to the mouse, which would hand its bare
    // area's mouse moves to whatever lies beneath; it has events of its own.
    case WM_NCHITTEST:
        return HTCLIENT;
    // The button class has no background brush, and a group box erases nothing.
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(Handle(), &client);
        FillRect(reinterpret_cast<HDC>(WParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    default:
        return TWinControl::HandleMessage(Msg, WParam, LParam);
    }
}

void TLabel::Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
    // SS_NOTIFY: a static is otherwise transparent to the mouse, and its moves
    // would reach the control beneath it. A label keeps to one line.
    CreateControl(Parent, Id, "STATIC", Caption, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOTIFY, 0, Bounds);
}

void TLabel::SetUnderlined() {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Handle(), WM_GETFONT, 0, 0)), sizeof font, &font);
    font.lfUnderline = TRUE;
    ScopedFont underlined(CreateFontIndirectA(&font));
    SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(underlined.get()), TRUE);
    font_ = std::move(underlined);
}

LRESULT TLabel::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    LRESULT result = TWinControl::HandleMessage(Msg, WParam, LParam);
    if (autoSize_ && (Msg == WM_SETTEXT || Msg == WM_SETFONT)) FitToCaption();
    return result;
}

// Measured as the static draws it: one line, with & marking a mnemonic.
void TLabel::FitToCaption() {
    std::string caption = Text();
    ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
    HGDIOBJ previous = SelectObject(dc.get(), reinterpret_cast<HFONT>(SendMessageA(Handle(), WM_GETFONT, 0, 0)));
    RECT extent{};
    DrawTextA(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc.get(), previous);
    SetWindowPos(Handle(), nullptr, 0, 0, extent.right, extent.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TEdit::Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Text) {
    CreateControl(Parent, Id, "EDIT", Text, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, Bounds);
}

void TEdit::SetReadOnly(bool Value) {
    SendMessageA(Handle(), EM_SETREADONLY, Value, 0);
}

void TEdit::SetMaxLength(int Length) {
    SendMessageA(Handle(), EM_LIMITTEXT, Length, 0);
}

// A read-only edit would take the parent's colour; it keeps the window colour.
bool TEdit::HandleNotification(UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
    return WindowColours(Msg, WParam, Result);
}

void TButton::Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
    CreateControl(Parent, Id, "BUTTON", Caption, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, Bounds);
}

bool TButton::HandleNotification(UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
    if (Msg != WM_COMMAND || HIWORD(WParam) != BN_CLICKED) return false;
    if (OnClick) OnClick(this);
    Result = 0;
    return true;
}

void TCheckBox::Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
    CreateControl(Parent, Id, "BUTTON", Caption, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, Bounds);
}

bool TCheckBox::Checked() const {
    return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool Value) {
    SendMessageA(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
}

namespace {

std::vector<TRadioButton*> RadioGroup(HWND Parent) {
    std::vector<TRadioButton*> group;
    for (HWND child = GetWindow(Parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (auto* button = dynamic_cast<TRadioButton*>(TWindow::FromHandle(child))) group.push_back(button);
    return group;
}

}  // namespace

void TRadioButton::Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption) {
    // Not BS_AUTORADIOBUTTON: that one also deselects buttons that merely share
    // a dialog group, and it cannot be told to deselect one button alone.
    CreateControl(Parent, Id, "BUTTON", Caption, WS_VISIBLE | BS_RADIOBUTTON, 0, Bounds);
}

bool TRadioButton::Checked() const {
    return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRadioButton::SetChecked(bool Value) {
    if (Value) {
        for (TRadioButton* other : RadioGroup(GetParent(Handle())))
            if (other != this) other->SetChecked(false);
    }
    SendMessageA(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    SetTabStop(Value);
}

LRESULT TRadioButton::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_KEYDOWN && WParam >= VK_LEFT && WParam <= VK_DOWN) {
        // The arrow keys select the next or previous button of the group.
        std::vector<TRadioButton*> group = RadioGroup(GetParent(Handle()));
        size_t index = 0;
        while (group[index] != this) ++index;
        bool forward = WParam == VK_RIGHT || WParam == VK_DOWN;
        TRadioButton* next = group[(index + (forward ? 1 : group.size() - 1)) % group.size()];
        next->SetFocus();
        next->SetChecked(true);
        return 0;
    }
    return TWinControl::HandleMessage(Msg, WParam, LParam);
}

bool TRadioButton::HandleNotification(UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
    if (Msg != WM_COMMAND || HIWORD(WParam) != BN_CLICKED) return false;
    SetChecked(true);
    Result = 0;
    return true;
}
