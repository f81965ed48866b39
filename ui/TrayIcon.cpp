#include "ui/FrmQuillmere.h"

#include <algorithm>
#include <cstring>

namespace {

// The record is the first, 88-byte version, whose tip field is 64 bytes.
constexpr size_t kTipBytes = 64;
constexpr UINT kTrayIconId = 1;

}  // namespace

// The icon is left unset: each add or modify names its picture.
void TFrmQuillmere::FillTrayIconData() {
    TrayIconData = {};
    TrayIconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    TrayIconData.hWnd = Handle();
    TrayIconData.uID = kTrayIconId;
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIconData.uCallbackMessage = kTrayIconMessage;
    std::memcpy(TrayIconData.szTip, kTrayIconTip, sizeof kTrayIconTip);
}

void TFrmQuillmere::AddTrayIcon(TImage& Picture) {
    TrayIconData.hIcon = Picture.IconHandle();
    Shell_NotifyIconA(NIM_ADD, &TrayIconData);
}

void TFrmQuillmere::ModifyTrayIcon(TImage& Picture, const std::string& Tip) {
    SetTrayTip(Tip);
    TrayIconData.hIcon = Picture.IconHandle();
    Shell_NotifyIconA(NIM_MODIFY, &TrayIconData);
}

// Under Wine a modify that names the icon builds its picture again: 3 to
// 10 ms a call against 0.3 ms for the tip alone.
void TFrmQuillmere::ModifyTrayTip(const std::string& Tip) {
    SetTrayTip(Tip);
    NOTIFYICONDATAA tipOnly = TrayIconData;
    tipOnly.uFlags = NIF_TIP;
    Shell_NotifyIconA(NIM_MODIFY, &tipOnly);
}

void TFrmQuillmere::SetTrayTip(const std::string& Tip) {
    std::memset(TrayIconData.szTip, 0, kTipBytes);
    std::memcpy(TrayIconData.szTip, Tip.data(), std::min(Tip.size(), kTipBytes - 1));
}

// A restarted shell has forgotten every icon and broadcasts TaskbarCreated.
// The icon belongs in the tray exactly while the window is hidden, so only
// then is it added again, with the picture and tip the record last held.
void TFrmQuillmere::TaskbarCreated(TMessage&) {
    if (Visible() || Application->Terminated()) return;
    Shell_NotifyIconA(NIM_ADD, &TrayIconData);
}

void TFrmQuillmere::DeleteTrayIcon() {
    Shell_NotifyIconA(NIM_DELETE, &TrayIconData);
}
