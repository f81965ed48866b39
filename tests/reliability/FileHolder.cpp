// FileHolder: another program keeping a file open, as the game does while it
// still writes a screenshot or a viewer does while it shows one.
//
//   FileHolder.exe --write|--read --share none|read|read+delete READY_EVENT PATH
//
// Opens the existing file PATH for writing or reading with the given share
// mode, then sets the named event READY_EVENT and keeps the file open until
// it is ended. A file that cannot be opened gives a message on stderr and
// exit code 2.

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "FileHolder: --write|--read --share none|read|read+delete READY_EVENT PATH\n");
        return 2;
    }
    const std::string access = argv[1];
    const std::string share = argv[3];
    const DWORD shareMode = share == "read+delete" ? FILE_SHARE_READ | FILE_SHARE_DELETE
                            : share == "read"      ? FILE_SHARE_READ
                                                   : 0;
    HANDLE file = CreateFileA(argv[5], access == "--write" ? GENERIC_WRITE : GENERIC_READ, shareMode, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "FileHolder: cannot open %s, error %lu\n", argv[5], GetLastError());
        return 2;
    }
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4]);
    if (!ready || !SetEvent(ready)) {
        std::fprintf(stderr, "FileHolder: cannot signal %s, error %lu\n", argv[4], GetLastError());
        return 2;
    }
    Sleep(INFINITE);
}
