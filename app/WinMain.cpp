#include "ui/FrmQuillmere.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Application->Initialize();
    Application->SetTitle("Quillmere");
    Application->CreateForm(FrmQuillmere);
    Application->Run();
    return 0;
}
