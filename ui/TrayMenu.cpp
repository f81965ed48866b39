#include "ui/FrmQuillmere.h"
#include "ui/MakerAddresses.h"

// The icon is added as the first version of the record, so lParam carries the
// mouse message itself.
void TFrmQuillmere::TrayIconMessage(TMessage& Msg) {
    if (Sweeping) return;
    switch (static_cast<UINT>(Msg.LParam)) {
    case WM_LBUTTONDOWN:
        DeleteTrayIcon();
        Show();
        break;
    case WM_RBUTTONDOWN: {
        // Where the cursor is now, which may differ from where it was clicked.
        POINT cursor{};
        GetCursorPos(&cursor);
        PopupMenu.Popup(cursor.x, cursor.y);
        break;
    }
    default: break;
    }
}

void TFrmQuillmere::ShowOptions1Click(TObject*) {
    Show();
    Timer.SetEnabled(false);
    DeleteTrayIcon();
}

void TFrmQuillmere::VisitVelbrook1Click(TObject*) {
    ShellExecuteA(Handle(), "open", kMakerWebAddress, "", "", SW_SHOWNORMAL);
}

void TFrmQuillmere::Exit1Click(TObject*) {
    DeleteTrayIcon();
    Application->Terminate();
}
