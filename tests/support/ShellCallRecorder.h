#pragma once
// Records what reaches the shell: every Shell_NotifyIconA call that this
// program's code makes while the recorder lives, with a note the test takes
// at that moment, before the call goes on to the shell. The call is caught
// in the executable's import table, so the record is the call itself, not
// the tray record that the program keeps.

#include "tests/support/ImportPatch.h"

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

struct ShellCall {
    DWORD message = 0;  // NIM_ADD, NIM_MODIFY, NIM_DELETE
    UINT flags = 0;     // what the call changes: NIF_ICON, NIF_TIP, NIF_MESSAGE
    HICON icon = nullptr;
    std::string tip;
    std::string note;
};

class ShellCallRecorder {
public:
    explicit ShellCallRecorder(std::function<std::string()> note = [] { return std::string(); });
    ~ShellCallRecorder();
    ShellCallRecorder(const ShellCallRecorder&) = delete;
    ShellCallRecorder& operator=(const ShellCallRecorder&) = delete;

    const std::vector<ShellCall>& calls() const { return calls_; }

private:
    static BOOL WINAPI Record(DWORD message, PNOTIFYICONDATAA data);

    std::function<std::string()> note_;
    std::vector<ShellCall> calls_;
    ImportPatch patch_;
};
