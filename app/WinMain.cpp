#include "ui/FrmQuillmere.h"

#include <windows.h>

// The command line is not read. The window is created hidden; FormCreate
// decides whether it is shown or the program goes straight to the tray.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Application->Initialize();
    Application->SetShowMainForm(false);
    Application->SetTitle("Quillmere");
    Application->CreateForm(FrmQuillmere);
    Application->Run();
    return 0;
}
