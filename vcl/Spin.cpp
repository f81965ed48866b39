/*
 * Builds an integer edit from a plain EDIT window with an up-down control as its child. The Up and
 * Down keys, clicks on the arrows and leaving the field with a number out of range all go through
 * SetValue, which clamps and rewrites the text. The number is held only in that text, so Value
 * parses it afresh each time. The arrows notify their parent, which is the edit itself, so both
 * halves meet in TSpinEdit::HandleMessage.
 */
#include "vcl/Spin.h"

#include "base/IntParse.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr int kArrowsWidth = 15;
constexpr int kArrowsId = 1;

char DecimalSeparator() {
    char separator[4] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
    return separator[0] ? separator[0] : '.';
}

}  // namespace

void TSpinEdit::Create(TWinControl& Parent, int Id, const TBounds& Bounds) {
    CreateControl(Parent, Id, "EDIT", "0", WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL,
                  WS_EX_CLIENTEDGE, Bounds);
    // Comes after CreateControl because the arrows need the edit's handle and client size.
    arrows_.Create(*this);
}

int TSpinEdit::Value() const {
    return StrToIntDef(Text(), minValue_);
}

void TSpinEdit::SetValue(int Value) {
    SetText(std::to_string(Clamped(Value)));
}

int TSpinEdit::Clamped(int Value) const {
    // Needs minValue_ <= maxValue_, as std::clamp requires. Both start as 0, so until the limits
    // are set every number becomes 0.
    return std::clamp(Value, minValue_, maxValue_);
}

void TSpinEdit::Step(int Direction) {
    // With limits 1 to 10, an increment of 5 and the text "8", a step up gives 13, shown as 10.
    SetValue(Value() + Direction * increment_);
}

bool TSpinEdit::AcceptsChar(char Key) const {
    auto code = static_cast<unsigned char>(Key);
    // Control characters such as backspace (8) and Ctrl+C (3) must pass, or editing keys would
    // stop working; Enter is refused.
    if (code < 32) return Key != '\r';
    return std::isdigit(code) || Key == '+' || Key == '-' || Key == DecimalSeparator();
}

LRESULT TSpinEdit::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_KEYDOWN:
        if (WParam == VK_UP || WParam == VK_DOWN) {
            Step(WParam == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case WM_CHAR:
        if (!AcceptsChar(static_cast<char>(WParam))) {
            MessageBeep(0);
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        // A number outside the range is brought into it; other text stays.
        if (Clamped(Value()) != Value()) SetValue(Value());
        break;
    case WM_NOTIFY: {
        auto* change = reinterpret_cast<NMUPDOWN*>(LParam);
        if (change->hdr.hwndFrom != arrows_.Handle() || change->hdr.code != UDN_DELTAPOS) break;
        // The arrows count by their own acceleration and range; only the
        // direction is taken, and the arrows' own position never moves.
        if (change->iDelta != 0) Step(change->iDelta > 0 ? 1 : -1);
        // A nonzero result tells the up-down control not to change its position.
        return 1;
    }
    default:
        break;
    }
    return TEdit::HandleMessage(Msg, WParam, LParam);
}

void TSpinEdit::TArrows::Create(TSpinEdit& Owner) {
    owner_ = &Owner;
    RECT client{};
    GetClientRect(Owner.Handle(), &client);
    CreateSubclassedWindow(UPDOWN_CLASSA, 0, "", WS_CHILD | WS_VISIBLE, client.right - kArrowsWidth, 0,
                           kArrowsWidth, client.bottom, Owner.Handle(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kArrowsId)));
    // Position 1 in a range of 0 to 2 leaves each arrow a step to ask for.
    SendMessageA(Handle(), UDM_SETRANGE32, 0, 2);
    SendMessageA(Handle(), UDM_SETPOS32, 0, 1);
    // Keeps the text clear of the arrows: 15 + 1 = 16 pixels at the right. The left margin is not
    // touched.
    SendMessageA(Owner.Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, kArrowsWidth + 1));
}

LRESULT TSpinEdit::TArrows::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
        // A click on the arrows works on the edit, which takes the focus.
        if (GetFocus() != owner_->Handle()) owner_->SetFocus();
        break;
    case WM_MOUSEMOVE: {
        // The arrows are part of the spin edit for its mouse-move event.
        POINT point{static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam))};
        MapWindowPoints(Handle(), owner_->Handle(), &point, 1);
        owner_->MouseMoved(MAKELPARAM(point.x, point.y));
        break;
    }
    default:
        break;
    }
    return DefaultHandler(Msg, WParam, LParam);
}
