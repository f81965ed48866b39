/*
 * Starts the program's form inside the test process and sends it window messages from there. Start
 * puts the settings file in place before the form is created, and TearDown takes away the icon,
 * the application's run and the file, so that the next test begins without them.
 */
#include "tests/support/StartedQuillmere.h"

#include "tests/support/TempDir.h"
#include "tests/support/TrayProbe.h"

std::string StartedQuillmere::SettingsPath() {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path = exe;
    // C:\t\a.exe gives C:\t\quillmere.ini. Without a separator npos + 1 is 0, which leaves the
    // bare file name.
    return path.substr(0, path.find_last_of("\\:") + 1) + "quillmere.ini";
}

void StartedQuillmere::Start(const std::optional<std::string>& settings, DialogWatcher::WhileOpen whileOpen) {
    ASSERT_EQ(TrayIconCount(), 0) << "an icon is left in the tray";
    // A file left from an earlier run would otherwise be read when settings is nullopt.
    DeleteFileA(SettingsPath().c_str());
    if (settings) WriteWholeFile(SettingsPath(), *settings);

    // Set up before the start-up, whose message boxes would otherwise wait for an answer.
    DialogWatcher watcher({}, std::move(whileOpen));
    Application->Initialize();
    Application->SetShowMainForm(false);
    Application->SetTitle("Quillmere");
    Application->CreateForm(FrmQuillmere);
    form = FrmQuillmere;
    startDialogs = watcher.dialogs();
}

void StartedQuillmere::TearDown() {
    if (form) {
        if (TrayIconCount() > 0) form->DeleteTrayIcon();
        Application->Terminate();
        Application->Run();
    }
    DeleteFileA(SettingsPath().c_str());
}

void StartedQuillmere::RequestClose() {
    PostMessageA(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Application->ProcessMessages();
}

void StartedQuillmere::TrayMouse(UINT mouseMessage) {
    // Sent, not posted, so the form has handled the click when this returns.
    SendMessageA(form->Handle(), kTrayIconMessage, 1, static_cast<LPARAM>(mouseMessage));
}
