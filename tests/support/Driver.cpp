/*
 * Drives a program in another process through its windows, the way a user would, and reads back
 * what it shows. Process and Program start an executable and make sure it ends, and the free
 * functions find its windows, read controls, answer message boxes and operate menus and the tray
 * icon. Nearly everything that takes time goes through WaitUntil, which polls a condition up to a
 * time limit. Input is mostly posted, so that a modal loop in the program cannot block the test,
 * while text and control states are fetched with a timed send. Icons and menu captions are
 * recognised by comparing screen pixels, so the windows concerned must not be covered.
 */
#include "tests/support/Driver.h"

#include "tests/support/ScopedTestWin.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace driver {

namespace {

constexpr DWORD kPollMs = 20;
constexpr int kMessageTextId = 0xFFFF;
constexpr char kDialogClass[] = "#32770";
constexpr char kMenuClass[] = "#32768";

// Call it right after the function that failed, since a later API call may replace the error code.
std::string LastErrorText(const std::string& what) { return what + " failed, error " + std::to_string(GetLastError()); }

// Sends across processes without hanging the test on a program that has
// stopped handling messages.
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // A return of zero means a timeout or a failure and becomes an exception. The window's own
    // reply arrives in result, where zero is a valid answer.
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kWaitLimitMs, &result)) {
        throw std::runtime_error(LastErrorText("sending message " + std::to_string(message)));
    }
    return static_cast<LRESULT>(result);
}

// Gives 0 for a window that no longer exists.
DWORD ProcessOf(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

// Looks only at the window's own style, whereas IsWindowVisible also requires its parents to be
// visible. A child can thus be judged before its box is shown.
bool HasVisibleStyle(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> AllTopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Every descendant, at any depth.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// For callers that cannot go on without the control: it throws where FindControl returns null.
HWND RequireControl(HWND parent, int id) {
    HWND control = FindControl(parent, id);
    if (!control) throw std::runtime_error("no control with id " + std::to_string(id));
    return control;
}

// Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole string is returned.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

void PostKey(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The two top bits mark a key that was down and is now released, as in a real WM_KEYUP.
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// A menu window that is merely hidden counts as closed, just like one that is destroyed.
bool WaitMenuClosed(HWND menuWindow, DWORD timeoutMs) {
    return WaitUntil([&] { return !IsWindow(menuWindow) || !HasVisibleStyle(menuWindow); }, timeoutMs);
}

// Pixels as 0x00RRGGBB, top-down.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

// Copies a rectangle of a device context into a 32-bit DIB.
Pixels Copy(HDC source, int x, int y, int width, int height) {
    Pixels pixels{width, height, {}};
    void* bits = nullptr;
    ScopedBitmap bitmap = TopDownDib32(width, height, &bits);
    ScopedMemoryDc dc(CreateCompatibleDC(source));
    if (!bitmap || !dc) throw std::runtime_error(LastErrorText("making a bitmap"));
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    BitBlt(dc.get(), 0, 0, width, height, source, x, y, SRCCOPY);
    // GDI may batch drawing calls, so the copy has to be completed before the bits are read
    // directly.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so the picture is one block of width * height values.
    // They are copied out because the bits go away with the bitmap.
    pixels.rgb.assign(first, first + static_cast<std::size_t>(width) * height);
    // The fourth byte carries no colour and can hold anything, which would spoil the exact
    // comparison in FindRow.
    for (std::uint32_t& p : pixels.rgb) p &= 0xFFFFFF;
    SelectObject(dc.get(), old);
    return pixels;
}

Pixels ScreenPixels(const RECT& area) {
    HDC screen = GetDC(nullptr);
    Pixels pixels = Copy(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Draws a caption as a menu would, in a bitmap just large enough for it, so that FindRow can look
// for it on the screen. The colours are system colour indexes such as COLOR_MENU.
Pixels DrawCaption(const std::string& caption, HFONT font, int textColour, int backgroundColour) {
    HDC screen = GetDC(nullptr);
    ScopedMemoryDc dc(CreateCompatibleDC(screen));
    ReleaseDC(nullptr, screen);
    // The font must be selected before measuring, as the extent depends on it and sets the size of
    // the bitmap.
    HGDIOBJ oldFont = SelectObject(dc.get(), font);
    SIZE extent{};
    GetTextExtentPoint32A(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
    void* bits = nullptr;
    ScopedBitmap bitmap = TopDownDib32(extent.cx, extent.cy, &bits);
    HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, extent.cx, extent.cy};
    FillRect(dc.get(), &all, GetSysColorBrush(backgroundColour));
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), GetSysColor(textColour));
    TextOutA(dc.get(), 0, 0, caption.c_str(), static_cast<int>(caption.size()));
    Pixels pixels = Copy(dc.get(), 0, 0, extent.cx, extent.cy);
    SelectObject(dc.get(), oldBitmap);
    SelectObject(dc.get(), oldFont);
    return pixels;
}

// The top row at which needle appears in haystack, or -1.
int FindRow(const Pixels& haystack, const Pixels& needle) {
    // The bounds keep the needle inside the haystack: with heights 5 and 2, y runs from 0 to 3. A
    // needle larger than the haystack is never found.
    for (int y = 0; y + needle.height <= haystack.height; ++y) {
        for (int x = 0; x + needle.width <= haystack.width; ++x) {
            bool match = true;
            for (int row = 0; match && row < needle.height; ++row) {
                const std::uint32_t* have = &haystack.rgb[static_cast<std::size_t>(y + row) * haystack.width + x];
                const std::uint32_t* want = &needle.rgb[static_cast<std::size_t>(row) * needle.width];
                // The pixels must match exactly, and the first differing row ends the attempt at
                // this position.
                match = std::equal(want, want + needle.width, have);
            }
            if (match) return y;
        }
    }
    return -1;
}

// Whether window shows icon drawn at size x size somewhere on its screen
// area, on the background colour of the area's top-left pixel.
bool ShowsIcon(HWND window, HICON icon, int size) {
    RECT area;
    // The window may vanish while a caller is polling, which counts as not showing the icon.
    if (!IsWindow(window) || !GetWindowRect(window, &area)) return false;
    Pixels shown = ScreenPixels(area);
    if (shown.rgb.empty()) return false;
    HDC screen = GetDC(nullptr);
    ScopedMemoryDc dc(CreateCompatibleDC(screen));
    ScopedBitmap bitmap(CreateCompatibleBitmap(screen, size, size));
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    const std::uint32_t background = shown.rgb[0];
    // Pixels hold red in the high byte but a COLORREF holds it in the low one, so the colour is
    // rebuilt channel by channel: 0x102030 becomes RGB(0x10, 0x20, 0x30).
    ScopedBrush brush(CreateSolidBrush(RGB(background >> 16, (background >> 8) & 0xFF, background & 0xFF)));
    RECT all{0, 0, size, size};
    FillRect(dc.get(), &all, brush.get());
    // The transparent parts of the icon let the background through, so it has to be filled in
    // first for the comparison to succeed.
    DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    Pixels drawn = Copy(dc.get(), 0, 0, size, size);
    SelectObject(dc.get(), old);
    return FindRow(shown, drawn) >= 0;
}

// Returns 0 for a box without an icon, the matching MB_ICON flag, or kUnknownIcon when there is an
// icon but none of the four system icons appears within two seconds.
UINT MessageBoxIcon(HWND box) {
    HWND iconStatic = nullptr;
    for (HWND child : Descendants(box)) {
        if (ClassName(child) == "Static" && HasVisibleStyle(child) &&
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            iconStatic = child;
        }
    }
    if (!iconStatic) return 0;
    const std::pair<UINT, LPCSTR> systemIcons[] = {{MB_ICONHAND, IDI_HAND},
                                                   {MB_ICONQUESTION, IDI_QUESTION},
                                                   {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                                                   {MB_ICONASTERISK, IDI_ASTERISK}};
    UINT found = kUnknownIcon;
    // The box may not have painted itself yet.
    WaitUntil(
        [&] {
            for (const auto& [flag, name] : systemIcons) {
                if (ShowsIcon(iconStatic, LoadIconA(nullptr, name), GetSystemMetrics(SM_CXICON))) {
                    found = flag;
                    return true;
                }
            }
            return false;
        },
        2000);
    return found;
}

}  // namespace

std::string QuillmereExe() { return QUILLMERE_EXE; }
std::string StandInGameExe() { return QUILLMERE_STANDIN_GAME_EXE; }

// Checks the condition at once, so something already true costs no delay, and then again after
// each pause. The condition can run many times and should tolerate that.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!condition()) {
        // One last check after the deadline, for a condition that came true during the final sleep
        // or a slow evaluation.
        if (GetTickCount64() >= deadline) return condition();
        Sleep(kPollMs);
    }
    return true;
}

Process::Process(const std::string& exe, const std::string& arguments, const std::string& workingFolder) {
    // The quoted path comes first because the program expects its own name as the first argument.
    // The arguments are appended as they stand, so the caller quotes them where needed.
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    // CreateProcess wants a writable command line, hence data(). An empty working folder becomes
    // null, which means the folder of the test itself.
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started)) {
        throw std::runtime_error(LastErrorText("starting " + exe));
    }
    CloseHandle(started.hThread);
    // While this handle is open the exit code stays readable and the system does not reuse the
    // process id, so looking up windows by id_ stays reliable.
    process_.reset(started.hProcess);
    id_ = started.dwProcessId;
}

// A test that fails halfway leaves no program running.
Process::~Process() {
    if (Running()) Kill();
}

bool Process::Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

bool Process::WaitForExit(DWORD timeoutMs) const {
    return WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

// Throws while the process runs, because Windows would then report the placeholder STILL_ACTIVE
// (259), which looks like a real exit code.
DWORD Process::ExitCode() const {
    if (Running()) throw std::runtime_error("the process is still running");
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

void Process::Kill() {
    // A killed program cannot remove its tray icons, and Wine's tray would
    // keep them for the tests that follow.
    std::vector<HWND> windows = TopLevelWindows(id_);
    // The windows had to be listed before this, as they disappear with the process. Termination is
    // asynchronous, so the wait below comes before the icons are removed.
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), kWaitLimitMs);
    for (HWND window : windows) {
        NOTIFYICONDATAA icon{};
        icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
        icon.hWnd = window;
        // The same icon id that TrayMouse sends. Windows without a tray icon simply make the call
        // fail, and the result is ignored.
        icon.uID = 1;
        Shell_NotifyIconA(NIM_DELETE, &icon);
    }
}

// Runs a copy in a folder of its own, so settings and output stay apart from the built program.
// folder_ must be initialised before exePath_, which is made from it.
Program::Program(const std::string& exe) : exePath_(folder_.file(BaseName(exe))) {
    if (!CopyFileA(exe.c_str(), exePath_.c_str(), FALSE)) throw std::runtime_error(LastErrorText("copying " + exe));
}

void Program::WriteIni(const std::string& text) const { folder_.write("quillmere.ini", text); }

// Can be called again once the earlier run has ended. The program starts in its own folder, where
// WriteIni puts the settings, so these have to be written first.
void Program::Start(const std::string& arguments) {
    if (process_ && process_->Running()) throw std::runtime_error("the program is already running");
    process_ = std::make_unique<Process>(exePath_, arguments, folder_.path());
}

Process& Program::process() {
    if (!process_) throw std::runtime_error("the program has not been started");
    return *process_;
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
    std::vector<HWND> windows;
    for (HWND window : AllTopLevelWindows()) {
        if (ProcessOf(window) == processId) windows.push_back(window);
    }
    return windows;
}

std::string ClassName(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof(name));
    return name;
}

// Returns the first match, or null. A null title accepts any title, otherwise it must be equal in
// full.
HWND FindTopLevelWindow(DWORD processId, const std::string& className, const char* title) {
    for (HWND window : TopLevelWindows(processId)) {
        // The title is asked for only when the class matches, so other windows of the process are
        // not sent a message that might time out.
        if (ClassName(window) == className && (!title || Text(window) == title)) return window;
    }
    return nullptr;
}

HWND WaitForTopLevelWindow(DWORD processId, const std::string& className, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindTopLevelWindow(processId, className)) != nullptr; }, timeoutMs);
    return found;
}

// The window has to exist in both cases: a destroyed window does not count as hidden, and WaitGone
// is the call for that.
bool WaitVisible(HWND window, bool visible, DWORD timeoutMs) {
    return WaitUntil([&] { return IsWindow(window) && (IsWindowVisible(window) != FALSE) == visible; }, timeoutMs);
}

bool WaitGone(HWND window, DWORD timeoutMs) {
    return WaitUntil([&] { return !IsWindow(window); }, timeoutMs);
}

// Sends WM_GETTEXT itself, because GetWindowText does not fetch the text of a control in another
// process. It throws if the window does not answer.
std::string Text(HWND window) {
    LRESULT length = SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT copied = SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // The text may have changed between the two messages, so the count really copied decides the
    // length, which also drops the terminator.
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// Searches at any depth, unlike GetDlgItem, which sees only direct children. If an id occurs
// twice, the first one found is returned.
HWND FindControl(HWND parent, int id) {
    for (HWND child : Descendants(parent)) {
        if (GetDlgCtrlID(child) == id) return child;
    }
    return nullptr;
}

std::string ControlText(HWND parent, int id) { return Text(RequireControl(parent, id)); }

// A three-state box in its undetermined state counts as not checked.
bool IsChecked(HWND parent, int id) {
    return SendWithTimeout(RequireControl(parent, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int TrackBarPosition(HWND parent, int id) {
    return static_cast<int>(SendWithTimeout(RequireControl(parent, id), TBM_GETPOS, 0, 0));
}

bool MessageBoxInfo::HasButton(int id) const {
    for (const auto& button : buttons) {
        if (button.first == id) return true;
    }
    return false;
}

std::vector<int> MessageBoxInfo::ButtonIds() const {
    std::vector<int> ids;
    for (const auto& button : buttons) ids.push_back(button.first);
    return ids;
}

// Other dialogs share the class #32770, so the static with the message text is what marks a
// message box. Hidden boxes are included.
std::vector<HWND> MessageBoxes(DWORD processId) {
    std::vector<HWND> boxes;
    for (HWND window : TopLevelWindows(processId)) {
        if (ClassName(window) == kDialogClass && GetDlgItem(window, kMessageTextId)) boxes.push_back(window);
    }
    return boxes;
}

// Expects a window that MessageBoxes accepted, since the text is read from its message static.
// Reading the icon can take up to two seconds while the box paints itself.
MessageBoxInfo ReadMessageBox(HWND box) {
    MessageBoxInfo info;
    info.window = box;
    info.caption = Text(box);
    info.text = Text(GetDlgItem(box, kMessageTextId));
    for (HWND child : Descendants(box)) {
        // Unused buttons of the box's template are hidden, not removed.
        if (ClassName(child) == "Button" && HasVisibleStyle(child)) {
            info.buttons.emplace_back(GetDlgCtrlID(child), Text(child));
        }
    }
    info.icon = MessageBoxIcon(box);
    return info;
}

// Waits for a visible box and reads it. On a timeout the result is a default MessageBoxInfo, so
// callers have to check that it describes a box.
MessageBoxInfo WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND box : MessageBoxes(processId)) {
                // Stores the box and ends the wait in one step; the comparison is true for any
                // window from the list.
                if (IsWindowVisible(box)) return (found = box) != nullptr;
            }
            return false;
        },
        timeoutMs);
    return found ? ReadMessageBox(found) : MessageBoxInfo{};
}

// Posts what a click on the button would send: the id in the low word and BN_CLICKED, which is 0,
// in the high word. Returns whether the box closed in time.
bool AnswerMessageBox(HWND box, int buttonId, DWORD timeoutMs) {
    PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(buttonId), 0);
    return WaitGone(box, timeoutMs);
}

// Imitates the message the shell sends for a tray icon: the icon's id in wParam and the mouse
// message in lParam.
void TrayMouse(HWND form, UINT mouseMessage) { PostMessageA(form, kTrayCallback, 1, static_cast<LPARAM>(mouseMessage)); }

TrayPicture ShownTrayPicture() {
    std::vector<HWND> icons = TrayIconWindows();
    if (icons.empty()) return TrayPicture::None;
    // With several icons in the tray it is unclear which one is meant, so none is compared.
    if (icons.size() > 1) return TrayPicture::Unknown;
    const std::pair<TrayPicture, const char*> pictures[] = {{TrayPicture::Enabled, "enabled.ico"},
                                                            {TrayPicture::Converting, "converting.ico"},
                                                            {TrayPicture::Disabled, "disabled.ico"}};
    for (const auto& [picture, file] : pictures) {
        std::string path = std::string(QUILLMERE_ICON_DIR) + "/" + file;
        ScopedIcon icon(static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE)));
        // A missing picture file is a fault in the test's setup and throws, rather than being
        // reported as an unknown picture.
        if (!icon) throw std::runtime_error(LastErrorText("loading " + path));
        // The tray shrinks the 32x32 picture to the small icon size.
        if (ShowsIcon(icons.front(), icon.get(), GetSystemMetrics(SM_CXSMICON))) return picture;
    }
    return TrayPicture::Unknown;
}

bool WaitForTrayPicture(TrayPicture picture, DWORD timeoutMs) {
    return WaitUntil([&] { return ShownTrayPicture() == picture; }, timeoutMs);
}

// Returns the first visible menu window of the process, or null after the timeout.
HWND WaitForPopupMenu(DWORD processId, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows(processId)) {
                if (ClassName(window) == kMenuClass && IsWindowVisible(window)) return (found = window) != nullptr;
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Checks that the captions appear in the menu from top to bottom in the given order. Other items
// may stand between them.
bool MenuShows(HWND menuWindow, const std::vector<std::string>& captions, DWORD timeoutMs) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    ScopedFont font(CreateFontIndirectA(&metrics.lfMenuFont));
    // An item under the mouse is drawn highlighted.
    std::vector<std::pair<Pixels, Pixels>> wanted;
    for (const std::string& caption : captions) {
        // Both versions are drawn once, before polling, since only the screen changes between
        // attempts.
        wanted.emplace_back(DrawCaption(caption, font.get(), COLOR_MENUTEXT, COLOR_MENU),
                            DrawCaption(caption, font.get(), COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT));
    }
    // The menu may not have painted itself yet.
    return WaitUntil(
        [&] {
            RECT area;
            if (!IsWindow(menuWindow) || !GetWindowRect(menuWindow, &area)) return false;
            Pixels menu = ScreenPixels(area);
            int above = -1;
            for (const auto& [normal, highlighted] : wanted) {
                int row = FindRow(menu, normal);
                if (row < 0) row = FindRow(menu, highlighted);
                // Covers two cases: a missing caption gives -1, which is never greater than above,
                // and a caption that is not below the previous one is out of order. Rows 5 and 25
                // pass, 25 and 5 do not.
                if (row <= above) return false;
                above = row;
            }
            return true;
        },
        timeoutMs);
}

// The index counts from 0: for index 2, three Downs and a Return are posted. Nothing may be
// selected beforehand, or the count is off.
bool ChooseMenuItem(HWND menuWindow, int index, DWORD timeoutMs) {
    // The menu's own modal loop takes keys from its thread's queue, whatever
    // window they were posted to. The first Down selects the top item.
    for (int step = 0; step <= index; ++step) PostKey(menuWindow, VK_DOWN);
    PostKey(menuWindow, VK_RETURN);
    return WaitMenuClosed(menuWindow, timeoutMs);
}

// Escape closes one menu level, so an open submenu would need a further call.
bool DismissMenu(HWND menuWindow, DWORD timeoutMs) {
    PostKey(menuWindow, VK_ESCAPE);
    return WaitMenuClosed(menuWindow, timeoutMs);
}

// Asks through the system command, as the close button in the title bar does, and returns without
// waiting for the result.
void RequestClose(HWND form) { PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0); }

namespace {

// Quoted for the C runtime's parser, which reads backslashes before a quote
// as escapes: the backslashes that end an argument are doubled.
std::string Quoted(const std::string& argument) {
    std::string quoted = "\"" + argument;
    for (auto it = argument.rbegin(); it != argument.rend() && *it == '\\'; ++it) quoted += '\\';
    return quoted + "\"";
}

std::string StandInArguments(const std::string& systemFolder, const StandInGame::Options& options) {
    std::string arguments = "--system " + Quoted(systemFolder);
    if (options.makeExe) arguments += " --make-exe";
    // Repeats the option for each size, in list order: {640, 480} and {0, 0} give --shot 640x480
    // --shot 0.
    auto add = [&](const char* option, const std::vector<std::pair<int, int>>& sizes) {
        for (const auto& [width, height] : sizes) {
            arguments.append(" ").append(option).append(" ");
            arguments += width == 0 && height == 0 ? "0" : std::to_string(width) + "x" + std::to_string(height);
        }
    };
    add("--shot", options.shots);
    add("--png", options.pngs);
    // Zero is a meaningful hold time and is passed on, so a negative value means the option is
    // left out. For runMs below, zero already means that.
    if (options.holdLastMs >= 0) arguments += " --hold-last-ms " + std::to_string(options.holdLastMs);
    if (options.runMs > 0) arguments += " --run-ms " + std::to_string(options.runMs);
    return arguments;
}

}  // namespace

StandInGame::StandInGame(const std::string& systemFolder, const Options& options)
    : process_(StandInGameExe(), StandInArguments(systemFolder, options), {}) {
    // Also stops waiting when the process ends, so an early failure is reported at once instead of
    // after the full timeout.
    WaitUntil([&] { return (window_ = FindTopLevelWindow(process_.id(), kViewportClass)) || !process_.Running(); });
    // The window decides, not the result of the wait, which is also true when the process has
    // ended. On a throw, process_ is already constructed and its destructor kills a game still
    // running.
    if (!window_) {
        throw std::runtime_error(process_.Running() ? "the stand-in game shows no window"
                                                    : "the stand-in game ended with code " +
                                                          std::to_string(process_.ExitCode()));
    }
}

// Asks the game to close first. If it does not end in time, the destructor of process_ kills it
// afterwards.
StandInGame::~StandInGame() {
    if (process_.Running()) Stop();
}

bool StandInGame::Stop(DWORD timeoutMs) {
    if (IsWindow(window_)) PostMessageA(window_, WM_CLOSE, 0, 0);
    return process_.WaitForExit(timeoutMs);
}

// Waits only for the window to go, whereas Stop waits for the process, which may live on after its
// window.
bool StandInGame::CloseWindow(DWORD timeoutMs) {
    if (IsWindow(window_)) PostMessageA(window_, WM_CLOSE, 0, 0);
    return WaitGone(window_, timeoutMs);
}

}  // namespace driver
