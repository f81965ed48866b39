#include "ui/FrmQuillmere.h"

#include <algorithm>
#include <cstring>

// The record is the first, 88-byte version, whose tip field is 64 bytes.
constexpr size_t kTipBytes = 64;

void TFrmQuillmere::AddTrayIcon(TImage& Picture) {
    TrayIconData.hIcon = Picture.IconHandle();
    Shell_NotifyIconA(NIM_ADD, &TrayIconData);
}

void TFrmQuillmere::ModifyTrayIcon(TImage& Picture, const std::string& Tip) {
    std::memset(TrayIconData.szTip, 0, kTipBytes);
    std::memcpy(TrayIconData.szTip, Tip.data(), std::min(Tip.size(), kTipBytes - 1));
    TrayIconData.hIcon = Picture.IconHandle();
    Shell_NotifyIconA(NIM_MODIFY, &TrayIconData);
}

void TFrmQuillmere::DeleteTrayIcon() {
    Shell_NotifyIconA(NIM_DELETE, &TrayIconData);
}
