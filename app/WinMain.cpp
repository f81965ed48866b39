#include "ui/FrmQuillmere.h"

#include <windows.h>

#include <exception>

namespace {

constexpr char kTitle[] = "Quillmere";

}  // namespace

// The command line is not read. The window is created hidden; FormCreate
// decides whether it is shown or the program goes straight to the tray.
// An error outside every handler (the window cannot be built, a picture is
// missing) is shown under the title, and the program ends with it.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        Application->SetShowMainForm(false);
        Application->SetTitle(kTitle);
        Application->CreateForm(FrmQuillmere);
        Application->Run();
    } catch (...) {
        // Initialize comes before the title, and may be what failed.
        Application->SetTitle(kTitle);
        Application->HandleException(std::current_exception());
        return 1;
    }
    return 0;
}
