// Stands in for the web browser: the tests register it as the program that
// opens http addresses, and read what it was handed.
//   UrlRecorder.exe OUTPUT_FILE ADDRESS
// writes the address and the show command it was started with, one a line.

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 3) return 2;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

    // Written aside and renamed, so a reader never sees half a file.
    std::string output = __argv[1];
    std::string partial = output + ".part";
    {
        std::ofstream file(partial, std::ios::binary);
        file << __argv[2] << "\n" << show << "\n";
        if (!file) return 1;
    }
    return MoveFileA(partial.c_str(), output.c_str()) ? 0 : 1;
}
