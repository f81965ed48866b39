#pragma once
// Drives a real program from outside, as its user would: starts it from a
// folder of its own, finds its windows, reads its controls, answers its
// message boxes, clicks its tray icon and chooses from its tray menu. Also
// starts and stops the stand-in game. For tests that run under Wine; every
// wait polls with a bound and gives up with a false or null result.

#include "base/ScopedWin.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrayProbe.h"
#include "tests/support/WaitLimit.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace driver {

// The tray callback message of Quillmere's icon.
constexpr UINT kTrayCallback = WM_USER + 1;

// The built Quillmere.exe and StandInGame.exe.
std::string QuillmereExe();
std::string StandInGameExe();

// Calls condition every few milliseconds until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWaitLimitMs);

// A started process; killed when the object goes away while it still runs.
class Process {
public:
    Process(const std::string& exe, const std::string& arguments, const std::string& workingFolder);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD id() const { return id_; }
    bool Running() const;
    bool WaitForExit(DWORD timeoutMs = kWaitLimitMs) const;
    // Throws while the process runs.
    DWORD ExitCode() const;
    void Kill();

private:
    ScopedHandle process_;
    DWORD id_ = 0;
};

// An executable copied into a fresh temporary folder and run from there, so
// the settings file beside it is the test's own. The folder goes away after
// the process has been ended.
class Program {
public:
    explicit Program(const std::string& exe);

    const TempDir& folder() const { return folder_; }
    std::string exePath() const { return exePath_; }
    // Writes quillmere.ini beside the exe (before Start, to be read at start).
    void WriteIni(const std::string& text) const;
    std::string IniPath() const { return folder_.file("quillmere.ini"); }

    void Start(const std::string& arguments = {});
    // Throws before Start.
    Process& process();

private:
    TempDir folder_;  // declared first: destroyed after the process is ended
    std::string exePath_;
    std::unique_ptr<Process> process_;
};

// Top-level windows of the process (visible or not), in z order.
std::vector<HWND> TopLevelWindows(DWORD processId);
// The first top-level window of the process with this class (and title, when
// given), or nullptr.
HWND FindTopLevelWindow(DWORD processId, const std::string& className, const char* title = nullptr);
HWND WaitForTopLevelWindow(DWORD processId, const std::string& className, DWORD timeoutMs = kWaitLimitMs);
bool WaitVisible(HWND window, bool visible = true, DWORD timeoutMs = kWaitLimitMs);
bool WaitGone(HWND window, DWORD timeoutMs = kWaitLimitMs);

std::string ClassName(HWND window);
// The window's text through WM_GETTEXT, so an edit control's own text.
std::string Text(HWND window);
// A descendant with this control id at any depth (controls inside a group
// box are children of the group box), or nullptr.
HWND FindControl(HWND parent, int id);
// These find the control first and throw when there is none.
std::string ControlText(HWND parent, int id);
bool IsChecked(HWND parent, int id);  // BM_GETCHECK
int TrackBarPosition(HWND parent, int id);

// The icon of a message box that shows none of the system's four icons.
constexpr UINT kUnknownIcon = 0xFFFFFFFF;

struct MessageBoxInfo {
    HWND window = nullptr;
    std::string caption;
    std::string text;
    std::vector<std::pair<int, std::string>> buttons;  // control id, caption
    // MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK (the
    // same as MB_ICONINFORMATION), 0 for none, or kUnknownIcon. Read from
    // the screen, like the menus below.
    UINT icon = 0;

    bool HasButton(int id) const;
    std::vector<int> ButtonIds() const;
};

// The process's open message boxes (#32770 dialogs with a message static).
std::vector<HWND> MessageBoxes(DWORD processId);
MessageBoxInfo ReadMessageBox(HWND box);
// Waits for a visible message box of the process; window is null on time-out.
MessageBoxInfo WaitForMessageBox(DWORD processId, DWORD timeoutMs = kWaitLimitMs);
// Presses the button with this id (IDOK, IDYES, IDNO) and waits until the box
// has closed.
bool AnswerMessageBox(HWND box, int buttonId, DWORD timeoutMs = kWaitLimitMs);

// Sends the tray icon's callback to the window as the shell does: icon id 1,
// the mouse message in lParam.
void TrayMouse(HWND form, UINT mouseMessage);

// Quillmere's three tray pictures, as app/res holds them.
enum class TrayPicture { None, Enabled, Converting, Disabled, Unknown };
// The picture of the only icon in Wine's tray, read from the screen: None
// when there is no icon, Unknown when there are several or it is none of the
// three.
TrayPicture ShownTrayPicture();
bool WaitForTrayPicture(TrayPicture picture, DWORD timeoutMs = kWaitLimitMs);

// The process's open popup menu window (#32768), or nullptr after the wait.
HWND WaitForPopupMenu(DWORD processId, DWORD timeoutMs = kWaitLimitMs);
// Whether the menu shows these captions, from top to bottom, as a user reads
// them. Under Wine a menu handle is valid only in its own process, so
// MN_GETHMENU and GetMenuString cannot read another program's items: the
// menu is read from the screen instead, each caption drawn here with the
// system's menu font and colours and looked for in the menu's pixels.
bool MenuShows(HWND menuWindow, const std::vector<std::string>& captions, DWORD timeoutMs = kWaitLimitMs);
// Chooses the item at this position (0 at the top) with the keyboard, as a
// user can, and waits until the menu has closed.
bool ChooseMenuItem(HWND menuWindow, int index, DWORD timeoutMs = kWaitLimitMs);
// Esc: closes the menu without choosing.
bool DismissMenu(HWND menuWindow, DWORD timeoutMs = kWaitLimitMs);

// A close request as the close box makes it (WM_SYSCOMMAND SC_CLOSE, which
// becomes WM_CLOSE).
void RequestClose(HWND form);

// The stand-in game: writes its files into systemFolder, then shows the
// game's viewport window. Start returns once the window is there.
class StandInGame {
public:
    static constexpr char kViewportClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";

    struct Options {
        bool makeExe = false;
        std::vector<std::pair<int, int>> shots;  // width, height; 0, 0 for a zero-length file
        // Written after the bitmaps, into Screenshots (the game's seeds go on
        // from the bitmaps').
        std::vector<std::pair<int, int>> pngs{};
        // The last shot is held open for writing, written in part, until this
        // long after the window has closed; -1: none held.
        int holdLastMs = -1;
        DWORD runMs = 0;  // 0: until Stop
    };

    StandInGame(const std::string& systemFolder, const Options& options);
    ~StandInGame();

    HWND window() const { return window_; }
    Process& process() { return process_; }
    // Closes the game's window and waits for the process to end.
    bool Stop(DWORD timeoutMs = kWaitLimitMs);
    // Closes the game's window and waits only for the window to go: a held
    // shot is still being written.
    bool CloseWindow(DWORD timeoutMs = kWaitLimitMs);

private:
    Process process_;
    HWND window_ = nullptr;
};

}  // namespace driver
