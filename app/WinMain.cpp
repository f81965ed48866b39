#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr, "Quillmere", "Quillmere", MB_OK);
    return 0;
}
