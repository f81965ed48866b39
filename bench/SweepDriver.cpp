/*
 * Runs the real options form inside the bench and calls its timer handler directly, so a sweep is
 * timed without waiting for a timer. The constructor replaces the settings file, installs a
 * message box hook, creates the form and fills in its controls; SweepMilliseconds then ticks twice
 * for each sweep, and the destructor takes the tray icon away and restores the settings. The form,
 * the application object and shownMessages are global, so use one driver at a time, on the thread
 * that made it.
 */
#include "bench/SweepDriver.h"

#include "bench/Files.h"
#include "bench/Processes.h"
#include "bench/Timing.h"
#include "ui/FrmQuillmere.h"

#include <stdexcept>

namespace {

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";
constexpr int kCompression = 25;
constexpr int kMessageTextId = 0xFFFF;

// Texts of the message boxes that opened during a tick, answered at once so
// that the bench never waits for a user.
std::string shownMessages;

ScopedWindow CreateGameWindow() {
    // A window class name can be registered only once in a process, so the static keeps the first
    // result for later sweeps.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kGameWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) throw std::runtime_error("cannot register the game's window class");
    ScopedWindow window(CreateWindowExA(0, kGameWindowClass, "Unreal Tournament", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    if (!window) throw std::runtime_error("cannot create the game's window");
    return window;
}

}  // namespace

// The program looks for its settings beside its executable; the first-run
// message is turned off there, and whatever file was there is put back.
SweepDriver::SweepDriver(SweepAction action, const std::string& gameFolder, const std::string& targetFolder) {
    std::string exe = ThisProgram();
    // Cuts after the last separator and keeps it: C:\bench\bench.exe gives C:\bench\quillmere.ini.
    settingsPath_ = exe.substr(0, exe.find_last_of("\\:") + 1) + "quillmere.ini";
    // Must come before the write below. An empty savedSettings_ records that there was no file,
    // and the destructor then deletes the bench's own.
    if (FileExists(settingsPath_)) savedSettings_ = ReadWholeFile(settingsPath_);
    WriteWholeFile(settingsPath_, "[Settings]\r\nfirstrun=0\r\nMinimized=0\r\n");

    // Installed before the form is created, so that boxes shown at start-up are answered too. The
    // hook covers this thread alone.
    hook_.reset(SetWindowsHookExA(WH_CBT, AnswerMessageBoxes, nullptr, GetCurrentThreadId()));
    if (!hook_) throw std::runtime_error("cannot watch for message boxes");

    Application->Initialize();
    Application->SetShowMainForm(false);
    Application->SetTitle("Quillmere");
    Application->CreateForm(FrmQuillmere);
    if (!shownMessages.empty()) throw std::runtime_error("the program's start-up showed: " + shownMessages);

    TRadioButton& button = action == SweepAction::ConvertInPlace    ? FrmQuillmere->RadButConvertSreenshots
                           : action == SweepAction::ConvertAndMove ? FrmQuillmere->RadButCopyConvertSreenshots
                                                                   : FrmQuillmere->RadButCopySreenshots;
    button.SetChecked(true);
    FrmQuillmere->EditUtSystemFolder.SetText(gameFolder);
    FrmQuillmere->EditCopyScreenshotsFolder.SetText(targetFolder);
    FrmQuillmere->TrackBarJpgCompression.SetPosition(kCompression);
    // The sweep's changes of picture and tip reach the shell's tray for real.
    FrmQuillmere->AddTrayIcon(FrmQuillmere->imgIconEnabled);
}

SweepDriver::~SweepDriver() {
    FrmQuillmere->DeleteTrayIcon();
    Application->Terminate();
    Application->Run();
    if (savedSettings_) {
        WriteWholeFile(settingsPath_, *savedSettings_);
    } else {
        DeleteFileA(settingsPath_.c_str());
    }
}

double SweepDriver::SweepMilliseconds() {
    shownMessages.clear();
    {
        // The block's end destroys the window, so the second tick finds the game gone.
        ScopedWindow game = CreateGameWindow();
        FrmQuillmere->TimerTimer(&FrmQuillmere->Timer);
    }
    // Without this check, the second tick could return at once and pass for a very fast sweep.
    if (!FrmQuillmere->GameWasRunning) throw std::runtime_error("the timer did not see the game's window");
    Stopwatch watch;
    FrmQuillmere->TimerTimer(&FrmQuillmere->Timer);
    double milliseconds = watch.Milliseconds();
    if (!shownMessages.empty()) throw std::runtime_error("the sweep showed: " + shownMessages);
    return milliseconds;
}

LRESULT CALLBACK SweepDriver::AnswerMessageBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        // #32770 is the class Windows gives its dialogs, message boxes among them. Longer class
        // names are cut to 15 characters and still do not match.
        if (std::string(className) == "#32770") {
            char text[512] = {};
            GetDlgItemTextA(window, kMessageTextId, text, sizeof text);
            shownMessages += std::string(shownMessages.empty() ? "" : " / ") + text;
            // Posted, not sent: the box is only now being activated and takes the answer once its
            // own message loop runs.
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
