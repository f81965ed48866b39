/*
 * Works the tray icon and its menu with mouse and key input, then checks the window, the timer,
 * the icon and the end of the program. InTray first brings the form into the tray. An open menu
 * holds up the thread that opened it, so WhileMenuOpens lets a second thread find the menu and act
 * on it, then delivers the chosen command before it returns. Later fixtures build on this to
 * dismiss the menu or choose an item, one of them with a recorder in place of the browser. The
 * last test runs a sweep while the window is shown.
 */
#include "tests/support/DialogWatcher.h"
#include "tests/support/FormInProcess.h"
#include "tests/support/ScopedTestWin.h"
#include "tests/support/StartedQuillmere.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrayProbe.h"
#include "tests/support/WaitLimit.h"
#include "tools/shots/Shots.h"

#include "base/ScopedWin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Accepts a visible window of this process whose class is "#32768", the system's class for menus.
// The process check keeps out menus of other programs. A longer class name is cut to 15
// characters, which can't make it equal.
BOOL CALLBACK FindOwnMenu(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != GetCurrentProcessId() || std::strcmp(name, "#32768") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    // Ends the enumeration. EnumWindows then returns FALSE as well, so OpenMenuWindow goes by the
    // handle and not by that result.
    return FALSE;
}

HWND OpenMenuWindow() {
    HWND found = nullptr;
    EnumWindows(&FindOwnMenu, reinterpret_cast<LPARAM>(&found));
    return found;
}

void PostKey(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The low 1 is the repeat count; the two top bits mark a key that was down and is now
    // released.
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// Takes screen coordinates. Press and release go in with one SendInput call, so no other input can
// fall between them.
void Click(POINT at, bool rightButton) {
    SetCursorPos(at.x, at.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// What a user at the desk does with the tray menu once it is open.
using MenuAction = std::function<void(HWND menuWindow, HMENU menu)>;

// Index counts from 0 at the top: index 0 posts one Down, index 2 posts three, and Return then
// chooses the selected item.
MenuAction ChooseWithKeys(int index) {
    return [index](HWND window, HMENU) {
        // The menu's loop takes keys from its thread's queue; the first Down
        // selects the top item.
        for (int step = 0; step <= index; ++step) PostKey(window, VK_DOWN);
        PostKey(window, VK_RETURN);
    };
}

MenuAction ChooseWithMouse(int index, bool rightButton) {
    return [index, rightButton](HWND, HMENU menu) {
        RECT item{};
        // With no window given, the system finds the popup's own window, and the rectangle comes
        // back in screen coordinates as Click needs. It is asked for when the action runs, since
        // the menu has no place on screen before.
        GetMenuItemRect(nullptr, menu, index, &item);
        Click(Centre(item), rightButton);
    };
}

MenuAction PressEsc() {
    return [](HWND window, HMENU) { PostKey(window, VK_ESCAPE); };
}

MenuAction ClickElsewhere() {
    return [](HWND window, HMENU) {
        RECT menu{};
        GetWindowRect(window, &menu);
        // A point up and left of the menu: for one opened at 500, 400 the click lands at 400, 300.
        Click({menu.left - 100, menu.top - 100}, false);
    };
}

// If no menu appeared in time, opened stays false and the other fields keep their defaults, so
// tests check opened first.
struct MenuSeen {
    bool opened = false;
    RECT rect{};
    bool closed = false;
};

// Runs open, which opens the tray menu and returns once it has closed, while
// another thread waits for the menu, notes where it is and acts on it.
MenuSeen WhileMenuOpens(const std::function<void()>& open, HMENU menu, const MenuAction& act) {
    MenuSeen seen;
    // Capturing by reference is sound because the thread is joined before this function returns.
    std::thread user([&] {
        // Taken once, so waiting for the menu to open and waiting for it to close share one limit.
        // The unsigned subtraction stays right when the tick count wraps.
        DWORD start = GetTickCount();
        HWND window = nullptr;
        while (!(window = OpenMenuWindow()) && GetTickCount() - start < kWaitLimitMs) Sleep(20);
        if (!window) return;
        seen.opened = true;
        // Must be read before act, which may close the menu and destroy its window.
        GetWindowRect(window, &seen.rect);
        act(window, menu);
        while (IsWindow(window) && IsWindowVisible(window) && GetTickCount() - start < kWaitLimitMs) Sleep(20);
        // Tells a menu that closed from a wait that ran out.
        seen.closed = !IsWindow(window) || !IsWindowVisible(window);
    });
    open();
    // The join also makes seen complete before this thread reads it.
    user.join();
    // The chosen command reaches the window as a posted message.
    Application->ProcessMessages();
    return seen;
}

// The program in the tray, watching for the game: sent there by a close
// request with convert in place and a valid game folder.
class InTray : public StartedQuillmere {
protected:
    // The order matters: the settings must be in place when RequestClose runs, because they decide
    // that closing hides the window. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        Start("[Settings]\r\nfirstrun=0\r\n");
        game.write("UnrealTournament.exe", "MZ");
        form->RadButConvertSreenshots.SetChecked(true);
        form->EditUtSystemFolder.SetText(game.path());
        form->SpinEditTimerInterVal.SetValue(50);
        RequestClose();
        ASSERT_FALSE(form->Visible());
        ASSERT_TRUE(WaitForTrayIconCount(1));
        ASSERT_TRUE(form->Timer.Enabled());
    }

    // Uses EXPECT throughout, so one failure still lets the other conditions be reported.
    void ExpectStillInTray() {
        EXPECT_FALSE(form->Visible());
        EXPECT_EQ(TrayIconCount(), 1);
        EXPECT_TRUE(form->Timer.Enabled());
        EXPECT_FALSE(Application->Terminated());
    }

    MenuSeen RightClickIcon(const MenuAction& act) {
        return WhileMenuOpens([&] { TrayMouse(WM_RBUTTONDOWN); }, form->PopupMenu.Handle(), act);
    }

    TempDir game;
};

// ---- The icon's callback -----------------------------------------------------

struct CallbackCase {
    const char* name;
    UINT mouseMessage;
    // Also decides the icon count: 0 once the window is shown, 1 while it stays hidden.
    bool showsWindow;
};

class TrayCallback : public InTray, public testing::WithParamInterface<CallbackCase> {};

TEST_P(TrayCallback, LeftButtonDownShowsTheWindowAndEverythingElseIsIgnored) {
    TrayMouse(GetParam().mouseMessage);
    Application->ProcessMessages();

    EXPECT_EQ(form->Visible(), GetParam().showsWindow);
    EXPECT_TRUE(WaitForTrayIconCount(GetParam().showsWindow ? 0 : 1));
    EXPECT_TRUE(form->Timer.Enabled()) << "the game watch goes on";
    // RightUp is among the cases, so this also shows that the menu does not open on the release.
    EXPECT_EQ(OpenMenuWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(MouseMessages, TrayCallback,
                         testing::Values(CallbackCase{"LeftDown", WM_LBUTTONDOWN, true},
                                         CallbackCase{"Move", WM_MOUSEMOVE, false},
                                         CallbackCase{"LeftUp", WM_LBUTTONUP, false},
                                         CallbackCase{"RightUp", WM_RBUTTONUP, false},
                                         CallbackCase{"LeftDoubleClick", WM_LBUTTONDBLCLK, false},
                                         CallbackCase{"RightDoubleClick", WM_RBUTTONDBLCLK, false},
                                         CallbackCase{"MiddleDown", WM_MBUTTONDOWN, false},
                                         CallbackCase{"MiddleUp", WM_MBUTTONUP, false},
                                         CallbackCase{"MiddleDoubleClick", WM_MBUTTONDBLCLK, false}),
                         [](const testing::TestParamInfo<CallbackCase>& info) { return info.param.name; });

// With the callback test, which finds a running timer still running, this shows that a left click
// leaves the timer as it was.
TEST_F(InTray, LeftDownLeavesAStoppedTimerStopped) {
    form->Timer.SetEnabled(false);
    TrayMouse(WM_LBUTTONDOWN);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(WaitForTrayIconCount(0));
    EXPECT_FALSE(form->Timer.Enabled());
}

TEST_F(InTray, RightDownOpensTheMenuWhereTheCursorIsWhenTheCallbackIsHandled) {
    const POINT clickedAt{400, 300};
    const POINT handledAt{600, 450};
    SetCursorPos(clickedAt.x, clickedAt.y);
    // Posted rather than sent, so it waits in the queue while the cursor moves on. It is handled
    // only when WhileMenuOpens calls ProcessMessages, and the menu must then open at 600, 450.
    PostMessageA(form->Handle(), kTrayIconMessage, 1, WM_RBUTTONDOWN);
    SetCursorPos(handledAt.x, handledAt.y);

    MenuSeen seen = WhileMenuOpens([] { Application->ProcessMessages(); }, form->PopupMenu.Handle(), PressEsc());

    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.rect.left, handledAt.x);
    EXPECT_EQ(seen.rect.top, handledAt.y);
    EXPECT_TRUE(seen.closed);
    ExpectStillInTray();
}

TEST_F(InTray, TheMenuHoldsThreePlainItems) {
    HMENU menu = form->PopupMenu.Handle();
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    const char* captions[] = {"Show Options", "Visit Velbrook", "Exit"};
    for (int index = 0; index < 3; ++index) {
        char text[64] = {};
        // Built anew for each item because the call overwrites cch with the length of the text;
        // the next call needs the buffer size again.
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(menu, index, TRUE, &info));
        // Equality rules out separators, owner-drawn items and other type flags.
        EXPECT_EQ(info.fType, static_cast<UINT>(MFT_STRING)) << index;
        // No "&" mnemonic and no "\t" shortcut text.
        EXPECT_STREQ(text, captions[index]);
    }
}

TEST_F(InTray, ALeftClickWhileABoxIsOpenShowsTheWindowDisabledUntilTheBoxCloses) {
    // Both start at the value that fails the test, so a callback that never ran can't pass.
    bool shown = false;
    bool enabledWhileOpen = true;
    // Must exist before the MessageBox call, which does not return until the box is closed.
    DialogWatcher watcher({}, [&](const DialogRecord&) {
        TrayMouse(WM_LBUTTONDOWN);
        shown = form->Visible();
        enabledWhileOpen = IsWindowEnabled(form->Handle()) != FALSE;
    });
    Application->MessageBox(L"Wait", L"Warning", MB_OK | MB_ICONWARNING);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(enabledWhileOpen) << "the window took input while the box was open";
    // Closing the box has to enable a window that was not visible when the box opened.
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

// On Windows a tray menu whose owner is not the foreground window stays open
// after a click elsewhere; Wine closes it anyway, so what is checked is the
// foreground window as the menu starts.
HWND ownerOfTheStartingMenu = nullptr;
// A hook procedure gets no pointer from its installer, so the test and the hook share these two
// globals.
HWND foregroundAtMenuStart = nullptr;

LRESULT CALLBACK NoteForegroundAtMenuStart(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The code is tested first, since lParam points to a message structure only for HC_ACTION.
    // Comparing the window keeps out menu messages sent to others.
    if (code == HC_ACTION && sent->message == WM_INITMENUPOPUP && sent->hwnd == ownerOfTheStartingMenu)
        foregroundAtMenuStart = GetForegroundWindow();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(InTray, TheMenuStartsWithItsOwnerInTheForeground) {
    // Takes the foreground away from the form first; otherwise the form might hold it already and
    // the check would prove nothing.
    ScopedWindow other(CreateWindowExA(0, "STATIC", "Another program", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    ASSERT_TRUE(other);
    SetForegroundWindow(other.get());
    ASSERT_EQ(GetForegroundWindow(), other.get());

    ownerOfTheStartingMenu = form->Handle();
    // Cleared so that a null result means the hook saw no menu start.
    foregroundAtMenuStart = nullptr;
    // Limited to this thread, which owns the form and opens the menu.
    ScopedWindowsHook hook(SetWindowsHookExA(WH_CALLWNDPROC, &NoteForegroundAtMenuStart, nullptr, GetCurrentThreadId()));
    ASSERT_TRUE(hook);
    SetCursorPos(500, 400);
    ASSERT_TRUE(RightClickIcon(PressEsc()).opened);
    EXPECT_EQ(foregroundAtMenuStart, form->Handle());
    ExpectStillInTray();
}

struct DismissCase {
    const char* name;
    // Built when the suite is set up, but it receives the menu's window and handle only when it
    // runs.
    MenuAction act;
};

class MenuDismissed : public InTray, public testing::WithParamInterface<DismissCase> {};

TEST_P(MenuDismissed, ClosesWithoutChoosingAnything) {
    SetCursorPos(500, 400);
    MenuSeen seen = RightClickIcon(GetParam().act);
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.closed);
    ExpectStillInTray();
}

INSTANTIATE_TEST_SUITE_P(Ways, MenuDismissed,
                         testing::Values(DismissCase{"Esc", PressEsc()}, DismissCase{"ClickElsewhere", ClickElsewhere()}),
                         [](const testing::TestParamInfo<DismissCase>& info) { return info.param.name; });

// ---- The menu's commands -------------------------------------------------

struct ChoiceCase {
    const char* name;
    MenuAction act;
};

class ShowOptionsChosen : public InTray, public testing::WithParamInterface<ChoiceCase> {};

// Unlike a left click on the icon, which leaves the timer running, this command stops it.
TEST_P(ShowOptionsChosen, ShowsTheWindowStopsTheTimerAndRemovesTheIcon) {
    SetCursorPos(500, 400);
    // The command has been carried out by the time this returns, because WhileMenuOpens handles
    // the posted messages last.
    ASSERT_TRUE(RightClickIcon(GetParam().act).opened);
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->Timer.Enabled());
    EXPECT_TRUE(WaitForTrayIconCount(0));
    EXPECT_FALSE(Application->Terminated());
}

// Index 0 is the top item, Show Options. Both mouse buttons must be able to choose it.
INSTANTIATE_TEST_SUITE_P(Choices, ShowOptionsChosen,
                         testing::Values(ChoiceCase{"Keyboard", ChooseWithKeys(0)},
                                         ChoiceCase{"LeftButton", ChooseWithMouse(0, false)},
                                         ChoiceCase{"RightButton", ChooseWithMouse(0, true)}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

class ExitChosen : public InTray, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(ExitChosen, RemovesTheIconAndEndsTheProgram) {
    SetCursorPos(500, 400);
    ASSERT_TRUE(RightClickIcon(GetParam().act).opened);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(WaitForTrayIconCount(0));
}

// Index 2 is Exit, the last of the three items.
INSTANTIATE_TEST_SUITE_P(Choices, ExitChosen,
                         testing::Values(ChoiceCase{"Keyboard", ChooseWithKeys(2)},
                                         ChoiceCase{"RightButton", ChooseWithMouse(2, true)}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// The recorder takes the place of the web browser for http addresses while
// the test runs. Wine's HKEY_CLASSES_ROOT does not look at the user's own
// classes, so the machine's handler is replaced and put back afterwards.
class VisitVelbrook : public InTray {
protected:
    static constexpr char kHandlerKey[] = "http\\shell\\open\\command";

    void SetUp() override {
        InTray::SetUp();
        // Opens the key or creates it if it is absent. It stays open for the whole test so that
        // TearDown can write through it.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, kHandlerKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        char old[1024] = {};
        DWORD size = sizeof old;
        // A null value name means the key's default value, which holds the command. If it can't be
        // read, previous stays empty.
        if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS)
            previous = old;
        // The shell puts the address in place of %1. The quotes keep a path with spaces together
        // as one argument.
        SetHandler(std::string("\"") + URL_RECORDER_EXE + "\" \"" + output() + "\" \"%1\"");
    }

    void TearDown() override {
        // The key is null if set-up stopped before opening it; then the handler was not touched.
        if (key) {
            if (previous) SetHandler(*previous);
            RegCloseKey(key);
        }
        InTray::TearDown();
    }

    void SetHandler(const std::string& command) {
        // The size counts the terminating zero, as REG_SZ data should.
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>(command.size() + 1));
    }

    // Used both for the handler's command line and for reading the result, so the two can't
    // differ.
    std::string output() const { return recorded.file("opened.txt"); }

    HKEY key = nullptr;
    std::optional<std::string> previous;
    TempDir recorded;
};

TEST_F(VisitVelbrook, OpensTheMakersPageAndChangesNothingElse) {
    SetCursorPos(500, 400);
    // Index 1 is the middle item, reached with two Downs.
    ASSERT_TRUE(RightClickIcon(ChooseWithKeys(1)).opened);
    ExpectStillInTray();

    // The recorder renames its file into place, and the rename's handle,
    // open for deleting, refuses readers a moment after the name is there.
    ASSERT_TRUE(PumpUntil([&] { return std::ifstream(output()).good(); })) << "the address was not opened";
    // The recorder's file holds the address on one line and the show command on the next, here 1.
    EXPECT_EQ(ReadWholeFile(output()), "http://www.velbrook.example\n" + std::to_string(SW_SHOWNORMAL) + "\n");
    ExpectStillInTray();
}

// ---- A sweep while the window is open after a left click --------------------

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";

TEST_F(InTray, ASweepWhileTheWindowIsOpenLeavesNoIconAndTheWatchingRecord) {
    game.write("shot0000.bmp", shots::BmpFile(shots::MakeShot(8, 8)));
    // A left click keeps the timer going, so the game watch continues with the window shown.
    TrayMouse(WM_LBUTTONDOWN);
    ASSERT_TRUE(form->Visible());
    ASSERT_TRUE(WaitForTrayIconCount(0));

    WNDCLASSA gameClass{};
    gameClass.lpfnWndProc = DefWindowProcA;
    gameClass.hInstance = GetModuleHandleA(nullptr);
    // The form takes a window of this class for the running game. It is created without
    // WS_VISIBLE, so it does not appear on screen.
    gameClass.lpszClassName = kGameWindowClass;
    RegisterClassA(&gameClass);
    HWND gameWindow = CreateWindowExA(0, kGameWindowClass, "Unreal Tournament", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(gameWindow, nullptr);
    // The watch has to notice the game before its window goes; destroyed sooner, it might never be
    // seen and no sweep would follow.
    ASSERT_TRUE(PumpUntil([&] { return form->GameWasRunning; }));
    DestroyWindow(gameWindow);

    bool iconAppeared = false;
    ASSERT_TRUE(PumpUntil([&] {
        // Gathers over all polls, so an icon seen during the sweep still counts after it has gone.
        iconAppeared |= TrayIconCount() > 0;
        return !form->GameWasRunning;
    }));
    EXPECT_TRUE(FileExists(game.file("shot1.jpg"))) << "the sweep did not run";
    EXPECT_FALSE(FileExists(game.file("shot0000.bmp")));
    EXPECT_FALSE(iconAppeared);
    EXPECT_EQ(TrayIconCount(), 0);
    EXPECT_TRUE(form->Visible());
    // The record must be back at the watching picture and tip although no icon is in the tray,
    // because the next icon is made from it.
    EXPECT_EQ(form->TrayIconData.hIcon, form->imgIconEnabled.IconHandle());
    EXPECT_STREQ(form->TrayIconData.szTip, "Quillmere");

    // Going back to the tray shows that the sweep left no converting picture or tip behind.
    RequestClose();
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(WaitForTrayIconCount(1));
    EXPECT_EQ(form->TrayIconData.hIcon, form->imgIconEnabled.IconHandle());
    EXPECT_STREQ(form->TrayIconData.szTip, "Quillmere");
}

}  // namespace
