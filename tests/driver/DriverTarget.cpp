// DriverTarget: a small tray program for the driver's own tests, shaped like
// Quillmere from the outside, so the driver is proven across processes
// before the real program is complete.
//
//   DriverTarget.exe [--tray] [--greet] [--icon ID]
//
// - Its window (class "DriverTargetForm") shows a group box holding an edit,
//   a check box, two radio buttons and a track bar (ids below). The title is
//   Settings/Title of quillmere.ini beside the exe, "Driver Target" without.
// - --tray starts hidden with a tray icon; otherwise the window is shown.
//   The icon is the program's icon resource ID (Quillmere's pictures are
//   linked in), the system's application icon without --icon.
// - --greet shows the message box "Hello\rWorld" ("First Run", OK).
// - A close request asks "Go to the tray?" ("Warning", Yes/No): Yes hides the
//   window and adds the tray icon, No leaves it open.
// - Tray callback WM_USER + 1: a left button down deletes the icon and shows
//   the window; a right button down opens the menu "Alpha", "Beta", "Gamma"
//   at the cursor. Choosing an item deletes the icon and exits with the
//   item's id (201, 202, 203) as exit code.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kFormClass[] = "DriverTargetForm";
constexpr UINT kTrayCallback = WM_USER + 1;
constexpr int kIdGroup = 100, kIdEdit = 101, kIdCheck = 102, kIdRadioA = 103, kIdRadioB = 104, kIdTrack = 105;
constexpr int kIdAlpha = 201, kIdBeta = 202, kIdGamma = 203;

NOTIFYICONDATAA tray{};

void AddTrayIcon() { Shell_NotifyIconA(NIM_ADD, &tray); }
void DeleteTrayIcon() { Shell_NotifyIconA(NIM_DELETE, &tray); }

void Show(HWND form) {
    ShowWindow(form, SW_SHOW);
    SetForegroundWindow(form);
}

HWND Child(HWND parent, int id, const char* className, const char* text, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

HICON trayPicture = nullptr;

void OnCreate(HWND form) {
    HWND group = Child(form, kIdGroup, "BUTTON", "Group", BS_GROUPBOX, 8, 8, 300, 150);
    Child(group, kIdEdit, "EDIT", "C:\\Games\\UnrealTournament\\System", ES_READONLY | WS_BORDER, 10, 20, 280, 22);
    HWND check = Child(group, kIdCheck, "BUTTON", "Check", BS_AUTOCHECKBOX, 10, 50, 100, 20);
    Child(group, kIdRadioA, "BUTTON", "A", BS_AUTORADIOBUTTON, 10, 75, 60, 20);
    HWND radioB = Child(group, kIdRadioB, "BUTTON", "B", BS_AUTORADIOBUTTON, 80, 75, 60, 20);
    HWND track = Child(group, kIdTrack, TRACKBAR_CLASSA, "", TBS_HORZ, 10, 100, 200, 30);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(radioB, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageA(track, TBM_SETPOS, TRUE, 25);

    tray.cbSize = NOTIFYICONDATAA_V1_SIZE;
    tray.hWnd = form;
    tray.uID = 1;
    tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray.uCallbackMessage = kTrayCallback;
    tray.hIcon = trayPicture;
    std::strcpy(tray.szTip, "Driver Target");
}

void OnClose(HWND form) {
    if (MessageBoxA(form, "Go to the tray?", "Warning", MB_ICONQUESTION | MB_YESNO) == IDYES) {
        ShowWindow(form, SW_HIDE);
        AddTrayIcon();
    }
}

void OnTrayIcon(HWND form, LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONDOWN) {
        DeleteTrayIcon();
        Show(form);
    } else if (mouseMessage == WM_RBUTTONDOWN) {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, kIdAlpha, "Alpha");
        AppendMenuA(menu, MF_STRING, kIdBeta, "Beta");
        AppendMenuA(menu, MF_STRING, kIdGamma, "Gamma");
        POINT at;
        GetCursorPos(&at);
        // The owner must be the foreground window, or the menu does not close
        // when the user clicks elsewhere.
        SetForegroundWindow(form);
        int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, form, nullptr);
        DestroyMenu(menu);
        if (chosen != 0) {
            DeleteTrayIcon();
            PostQuitMessage(chosen);
        }
    }
}

LRESULT CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: OnCreate(form); return 0;
        case WM_CLOSE: OnClose(form); return 0;
        case kTrayCallback: OnTrayIcon(form, lParam); return 0;
        default: return DefWindowProcA(form, message, wParam, lParam);
    }
}

std::string TitleFromIni() {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string ini = exe;
    ini = ini.substr(0, ini.find_last_of('\\') + 1) + "quillmere.ini";
    char title[256];
    GetPrivateProfileStringA("Settings", "Title", "Driver Target", title, sizeof(title), ini.c_str());
    return title;
}

}  // namespace

int main(int argc, char** argv) {
    bool startInTray = false, greet = false;
    trayPicture = LoadIconA(nullptr, IDI_APPLICATION);
    for (int i = 1; i < argc; ++i) {
        startInTray |= std::strcmp(argv[i], "--tray") == 0;
        greet |= std::strcmp(argv[i], "--greet") == 0;
        if (std::strcmp(argv[i], "--icon") == 0 && i + 1 < argc) {
            trayPicture = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(std::atoi(argv[++i])),
                                                        IMAGE_ICON, 32, 32, 0));
        }
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSA formClass{};
    formClass.lpfnWndProc = FormProc;
    formClass.hInstance = GetModuleHandleA(nullptr);
    formClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    formClass.lpszClassName = kFormClass;
    RegisterClassA(&formClass);
    HWND form = CreateWindowExA(0, kFormClass, TitleFromIni().c_str(), WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                CW_USEDEFAULT, 330, 210, nullptr, nullptr, formClass.hInstance, nullptr);
    if (startInTray) {
        AddTrayIcon();
    } else {
        Show(form);
    }
    if (greet) MessageBoxA(form, "Hello\rWorld", "First Run", MB_ICONINFORMATION);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
