// The real Quillmere.exe, started from a folder of its own and driven from
// outside as its user would.

#include "tests/support/Driver.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/StoredSettings.h"
#include "tests/support/TempDir.h"
#include "tools/shots/Shots.h"
#include "ui/ControlIds.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace driver;

constexpr char kFormClass[] = "TFrmQuillmere";

bool AnyWindowVisible(DWORD processId, HWND except = nullptr) {
    for (HWND window : TopLevelWindows(processId))
        if (window != except && IsWindowVisible(window)) return true;
    return false;
}

class Quillmere : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TrayIconCount(), 0) << "an icon is left in the tray"; }

    DWORD pid() { return program.process().id(); }

    HWND StartAndFindForm() {
        program.Start();
        return WaitForTopLevelWindow(pid(), kFormClass);
    }

    // Right-clicks the tray icon's callback with the cursor at the point and
    // returns the menu that opened there. Under Wine a cursor moved by another
    // process can reach the program a moment late, and a menu opened just as
    // the window hides can close by itself; a user then simply clicks again.
    // A program that does not open the menu at the cursor fails every click.
    HWND OpenTrayMenu(HWND form, POINT at) {
        constexpr int kClicks = 3;
        SetCursorPos(at.x, at.y);
        for (int click = 0; click < kClicks; ++click) {
            TrayMouse(form, WM_RBUTTONDOWN);
            HWND menu = WaitForPopupMenu(pid());
            if (!menu) continue;
            Sleep(150);
            if (!IsWindow(menu) || !IsWindowVisible(menu)) continue;
            RECT rect{};
            GetWindowRect(menu, &rect);
            if (rect.left != at.x || rect.top != at.y) {
                DismissMenu(menu);
                continue;
            }
            EXPECT_TRUE(MenuShows(menu, {"Show Options", "Visit Velbrook", "Exit"}));
            return menu;
        }
        ADD_FAILURE() << "no tray menu stayed open at the cursor";
        return nullptr;
    }

    void ExpectEndedWithCodeZero() {
        ASSERT_TRUE(program.process().WaitForExit()) << "the program did not end";
        EXPECT_EQ(program.process().ExitCode(), 0u);
    }

    Program program{QuillmereExe()};
};

BOOL CALLBACK TakeLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;
}

// The program with one tray picture's icon group emptied (Wine's
// UpdateResource cannot delete a resource): the window cannot be built.
std::string CopyWithEmptyIconGroup(const TempDir& folder, int groupId) {
    std::string copy = folder.file("Quillmere.exe");
    if (!CopyFileA(QuillmereExe().c_str(), copy.c_str(), FALSE)) return {};
    WORD language = 0;
    HMODULE image = LoadLibraryExA(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!image) return {};
    EnumResourceLanguagesA(image, RT_GROUP_ICON, MAKEINTRESOURCEA(groupId), &TakeLanguage,
                           reinterpret_cast<LONG_PTR>(&language));
    FreeLibrary(image);
    HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
    if (!update) return {};
    WORD noImages[3] = {0, 1, 0};  // reserved, type icon, count
    bool emptied =
        UpdateResourceA(update, RT_GROUP_ICON, MAKEINTRESOURCEA(groupId), language, noImages, sizeof noImages);
    if (!EndUpdateResourceA(update, !emptied) || !emptied) return {};
    return copy;
}

// The program with its application window's class name emptied: the system
// refuses to register a class without a name, so the application's own
// start-up fails before its title is set.
std::string CopyWithoutTheApplicationWindowClass(const TempDir& folder) {
    std::string image = ReadWholeFile(QuillmereExe());
    const std::string className("\0TApplication\0", 14);
    size_t at = image.find(className);
    if (at == std::string::npos || image.find(className, at + 1) != std::string::npos) return {};
    image[at + 1] = '\0';
    std::string copy = folder.file("Quillmere.exe");
    WriteWholeFile(copy, image);
    return copy;
}

struct BrokenCase {
    const char* name;
    std::function<std::string(const TempDir& folder)> makeCopy;
    const char* message;
};

class BrokenCopy : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCopy, ShowsTheErrorUnderTheTitleAndEnds) {
    ASSERT_EQ(TrayIconCount(), 0);
    TempDir built;
    std::string exe = GetParam().makeCopy(built);
    ASSERT_FALSE(exe.empty()) << "cannot break a copy of the program";
    Program program{exe};
    program.WriteIni("[Settings]\r\nMinimized=1\r\nfirstrun=0\r\n");
    program.Start();

    MessageBoxInfo box = WaitForMessageBox(program.process().id());
    ASSERT_NE(box.window, nullptr) << "the program ended with nothing shown";
    EXPECT_TRUE(IsMessageBox(box, "Quillmere", GetParam().message, MB_ICONHAND, {IDOK}));
    EXPECT_FALSE(AnyWindowVisible(program.process().id(), box.window));
    ASSERT_TRUE(AnswerMessageBox(box.window, IDOK));

    ASSERT_TRUE(program.process().WaitForExit()) << "the program did not end";
    EXPECT_EQ(program.process().ExitCode(), 1u);
    EXPECT_EQ(TrayIconCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Quillmere, BrokenCopy,
    testing::Values(BrokenCase{"WithoutAPicture", [](const TempDir& folder) { return CopyWithEmptyIconGroup(folder, 102); },
                               "The program's icon resource 102 is missing."},
                    BrokenCase{"WithoutItsApplicationWindow", &CopyWithoutTheApplicationWindowClass,
                               "Cannot register window class ."}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST_F(Quillmere, FirstStartShowsTheWindowThenTheFirstRunMessageAndSavesAtExit) {
    HWND form = StartAndFindForm();
    ASSERT_NE(form, nullptr);

    MessageBoxInfo box = WaitForMessageBox(pid());
    ASSERT_NE(box.window, nullptr) << "no first-run message";
    EXPECT_TRUE(IsWindowVisible(form)) << "the window comes before the message";
    EXPECT_TRUE(IsMessageBox(box, "First Run", kFirstRunMessage, MB_ICONINFORMATION, {IDOK}));
    EXPECT_EQ(Text(form), "Quillmere");
    EXPECT_EQ(Text(FindTopLevelWindow(pid(), "TApplication")), "Quillmere");
    ASSERT_TRUE(AnswerMessageBox(box.window, IDOK));

    // With no settings file nothing is converted, so the window goes to the
    // tray without a question; the program is ended from there.
    RequestClose(form);
    ASSERT_TRUE(WaitVisible(form, false));
    ASSERT_TRUE(WaitForTrayIconCount(1));
    HWND menu = OpenTrayMenu(form, {500, 400});
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ChooseMenuItem(menu, 2));

    ExpectEndedWithCodeZero();
    EXPECT_TRUE(WaitForTrayIconCount(0));
    EXPECT_EQ(ReadWholeFile(program.IniPath()),
              "[Settings]\r\n"
              "UT System Folder=\r\n"
              "Screenshot Folder=\r\n"
              "Timer=250\r\n"
              "Compression=25\r\n"
              "Minimized=0\r\n"
              "Convert=0\r\n"
              "Convertmove=0\r\n"
              "move=0\r\n"
              "disable=1\r\n"
              "firstrun=0\r\n");
}

TEST_F(Quillmere, ExitFromTheTrayMenuEndsWithTheSettingsSavedAndNoIconLeft) {
    program.WriteIni("[Settings]\r\nMinimized=1\r\nCompression=40\r\nfirstrun=0\r\n");
    HWND form = StartAndFindForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayIconCount(1));
    EXPECT_FALSE(AnyWindowVisible(pid()));

    HWND menu = OpenTrayMenu(form, {640, 480});
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ChooseMenuItem(menu, 2));

    ExpectEndedWithCodeZero();
    EXPECT_TRUE(WaitForTrayIconCount(0));
    std::map<std::string, std::string> saved = StoredSettings(program.IniPath());
    EXPECT_EQ(saved.size(), 10u) << "every key is written";
    EXPECT_EQ(saved["Compression"], "40");
    EXPECT_EQ(saved["Minimized"], "1");
    EXPECT_EQ(saved["disable"], "1");
    EXPECT_EQ(saved["Timer"], "250");
}

TEST_F(Quillmere, AMinimizedStartPollsAtTheDesignIntervalWhateverTheFileSays) {
    TempDir system;
    program.WriteIni("[Settings]\r\nUT System Folder=" + system.path() +
                     "\r\nTimer=9999\r\nMinimized=1\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n");
    HWND form = StartAndFindForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayIconCount(1));
    EXPECT_FALSE(AnyWindowVisible(pid()));

    // At 9999 ms the first poll would come long after this run of the game,
    // and nothing would ever be converted.
    {
        StandInGame game(system.path(), {.makeExe = true, .shots = {{16, 16}}});
        Sleep(1500);
        ASSERT_TRUE(game.Stop());
    }
    EXPECT_TRUE(WaitUntil([&] { return FileExists(system.file("shot1.jpg")); }))
        << "the game's run was not noticed";
    EXPECT_FALSE(AnyWindowVisible(pid()));
    EXPECT_EQ(TrayIconCount(), 1);
}

TEST_F(Quillmere, CloseRequestAnsweredNoEndsTheProgramWithCodeZero) {
    program.WriteIni("[Settings]\r\nUT System Folder=C:\\NoGameHere\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n");
    HWND form = StartAndFindForm();
    ASSERT_TRUE(WaitVisible(form));

    RequestClose(form);
    MessageBoxInfo box = WaitForMessageBox(pid());
    ASSERT_NE(box.window, nullptr);
    EXPECT_TRUE(IsMessageBox(box, "Warning", kGameFolderQuestion, MB_ICONQUESTION, {IDYES, IDNO}));
    ASSERT_TRUE(AnswerMessageBox(box.window, IDNO));

    ExpectEndedWithCodeZero();
    EXPECT_EQ(TrayIconCount(), 0);
    EXPECT_EQ(StoredSettings(program.IniPath())["Convert"], "1");
}

// Logging off, as the system does it: every top-level window of the program
// is asked whether the session may end, then told that it ends. No close
// request is made. The process may end inside the second round.
class LoggingOff : public Quillmere {
protected:
    // The question round, and a log-off that another program cancelled,
    // which changes nothing.
    std::vector<HWND> AskAndCancel(HWND form) {
        std::vector<HWND> windows = TopLevelWindows(pid());
        bool visible = IsWindowVisible(form) != FALSE;
        for (HWND window : windows) {
            DWORD_PTR mayEnd = 0;
            EXPECT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                            5000, &mayEnd));
            EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE)) << "window of class " << ClassName(window);
        }
        for (HWND window : windows)
            SendMessageTimeoutA(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
        EXPECT_TRUE(program.process().Running());
        EXPECT_EQ(IsWindowVisible(form) != FALSE, visible);
        return windows;
    }

    // In the tray watching a game folder, with a settings file that cannot be
    // written, logged off: returns the save's error box, open while the
    // window is being destroyed, and the icon still in the tray.
    MessageBoxInfo LogOffFromTheTrayWithAFailingSave(HWND& form) {
        system.write("UnrealTournament.exe", "MZ");
        settings = "[Settings]\r\nUT System Folder=" + system.path() +
                   "\r\nMinimized=1\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n";
        program.WriteIni(settings);
        // Run as root, Wine writes through the read-only attribute; a handle that
        // refuses to share writing makes the save fail as it does for a user.
        writeLock.reset(CreateFileA(program.IniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(writeLock);
        form = StartAndFindForm();
        EXPECT_TRUE(WaitForTrayIconCount(1));

        std::vector<HWND> windows = AskAndCancel(form);
        // Told without waiting: the program answers only once its box is closed.
        for (HWND window : windows) SendNotifyMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        MessageBoxInfo box = WaitForMessageBox(pid());
        EXPECT_NE(box.window, nullptr) << "no error box";
        EXPECT_TRUE(IsMessageBox(box, "Quillmere", "Unable to write to " + program.IniPath() + ".", MB_ICONHAND, {IDOK}));
        EXPECT_EQ(TrayIconCount(), 1);
        return box;
    }

    // A run of the game while the box is open: no poll may notice it.
    void PlayWhileTheBoxIsOpen() {
        {
            StandInGame game(system.path(), {.shots = {{16, 16}}});
            Sleep(1500);
            ASSERT_TRUE(game.Stop());
        }
        Sleep(1500);
        EXPECT_FALSE(FileExists(system.file("shot1.jpg"))) << "swept while the window was being destroyed";
    }

    void ExpectEndedWithTheFileUnchanged(HWND box) {
        ASSERT_TRUE(AnswerMessageBox(box, IDOK));
        ExpectEndedWithCodeZero();
        writeLock.reset();
        EXPECT_EQ(ReadWholeFile(program.IniPath()), settings) << "the file changed";
        EXPECT_TRUE(WaitForTrayIconCount(0));
    }

    TempDir system;
    std::string settings;
    ScopedHandle writeLock;
};

struct LogOffCase {
    const char* name;
    const char* settings;
    bool inTray;
};

class LoggingOffFrom : public LoggingOff, public testing::WithParamInterface<LogOffCase> {};

TEST_P(LoggingOffFrom, EndsTheProgramAndSavesTheSettings) {
    program.WriteIni(GetParam().settings);
    HWND form = StartAndFindForm();
    if (GetParam().inTray) {
        ASSERT_TRUE(WaitForTrayIconCount(1));
    } else {
        MessageBoxInfo box = WaitForMessageBox(pid());
        ASSERT_NE(box.window, nullptr);
        ASSERT_TRUE(AnswerMessageBox(box.window, IDOK));
        ASSERT_TRUE(WaitVisible(form));
    }

    std::vector<HWND> windows = AskAndCancel(form);
    for (HWND window : windows)
        SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);

    ExpectEndedWithCodeZero();
    EXPECT_TRUE(WaitForTrayIconCount(0));
    std::map<std::string, std::string> saved = StoredSettings(program.IniPath());
    EXPECT_EQ(saved.size(), 10u) << "every key is written";
    EXPECT_EQ(saved["Timer"], "1234");
    EXPECT_EQ(saved["firstrun"], "0");
    EXPECT_EQ(saved["Minimized"], GetParam().inTray ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(
    States, LoggingOffFrom,
    testing::Values(LogOffCase{"TheWindow", "[Settings]\r\nTimer=1234\r\nfirstrun=1\r\n", false},
                    LogOffCase{"TheTray", "[Settings]\r\nTimer=1234\r\nMinimized=1\r\nfirstrun=0\r\n", true}),
    [](const testing::TestParamInfo<LogOffCase>& info) { return info.param.name; });

// The save's error box is open while the window is being destroyed, and the
// icon is still in the tray: nothing may act on that window any more.
TEST_F(LoggingOff, FromTheTrayWithAFailingSaveShowsTheErrorAndStillEnds) {
    HWND form = nullptr;
    MessageBoxInfo box = LogOffFromTheTrayWithAFailingSave(form);
    ASSERT_NE(box.window, nullptr);

    PlayWhileTheBoxIsOpen();

    TrayMouse(form, WM_LBUTTONDOWN);
    EXPECT_FALSE(WaitVisible(form, true, 1000)) << "a left click showed the window";
    TrayMouse(form, WM_RBUTTONDOWN);
    EXPECT_EQ(WaitForPopupMenu(pid(), 1000), nullptr) << "a right click opened the menu";

    // A second log-off does not destroy the window again.
    SendNotifyMessageA(FindTopLevelWindow(pid(), "TApplication"), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    Sleep(500);
    EXPECT_TRUE(program.process().Running());
    EXPECT_EQ(MessageBoxes(pid()), std::vector<HWND>{box.window});

    ExpectEndedWithTheFileUnchanged(box.window);
}

// A first start after a long time away can find thousands of screenshots, and
// the sweep takes minutes: a log-off meanwhile is answered at once, the sweep
// stops after the screenshot in hand and the rest stay where the game left
// them, each either converted once or untouched; the settings changed in the
// session are saved as at every end.
TEST_F(LoggingOff, DuringALongSweepIsAnsweredAndTheRestStay) {
    constexpr int kShots = 1500;
    system.write("UnrealTournament.exe", "MZ");
    program.WriteIni("[Settings]\r\nUT System Folder=" + system.path() +
                     "\r\nCompression=25\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n");
    HWND form = StartAndFindForm();
    ASSERT_TRUE(WaitVisible(form));
    // Changed in this session, kept only in the window until the end.
    PostMessageA(FindControl(form, kIdChkBoxStartupMinimized), BM_CLICK, 0, 0);
    PostMessageA(FindControl(form, kIdTrackBarJpgCompression), TBM_SETPOS, TRUE, 40);
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(form, kIdChkBoxStartupMinimized); }));
    RequestClose(form);
    ASSERT_TRUE(WaitForTrayIconCount(1));

    {
        StandInGame game(system.path(), {.shots = std::vector<std::pair<int, int>>(kShots, {64, 64})});
        Sleep(1000);
        ASSERT_TRUE(game.Stop());
    }
    ASSERT_TRUE(WaitUntil([&] { return !SortedNames(system.path(), "shot*.jpg").empty(); })) << "no sweep began";

    std::vector<HWND> windows = TopLevelWindows(pid());
    for (HWND window : windows) {
        DWORD_PTR mayEnd = 0;
        EXPECT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                                        &mayEnd))
            << "window of class " << ClassName(window) << " did not answer within 5 s";
        EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE));
    }
    for (HWND window : windows)
        SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
    ExpectEndedWithCodeZero();

    std::vector<std::string> left = SortedNames(system.path(), "shot*.bmp");
    std::vector<std::string> converted = SortedNames(system.path(), "shot*.jpg");
    EXPECT_FALSE(left.empty()) << "the sweep did not stop";
    EXPECT_EQ(left.size() + converted.size(), static_cast<size_t>(kShots)) << "a screenshot was lost or doubled";
    EXPECT_EQ(SortedNames(system.path()).size(), left.size() + converted.size() + 1) << "another file was left";
    for (const std::string& name : left) {
        EXPECT_EQ(ReadWholeFile(system.file(name)), shots::BmpFile(shots::MakeShot(64, 64, std::stoi(name.substr(4)))))
            << name << " changed";
    }
    for (const std::string& name : converted) {
        std::string jpeg = ReadWholeFile(system.file(name));
        EXPECT_TRUE(jpeg.size() > 4 && jpeg.compare(jpeg.size() - 2, 2, "\xFF\xD9") == 0) << name << " is cut short";
    }
    std::map<std::string, std::string> saved = StoredSettings(program.IniPath());
    EXPECT_EQ(saved.size(), 10u) << "every key is written";
    EXPECT_EQ(saved["Minimized"], "1");
    EXPECT_EQ(saved["Compression"], "40");
}

// "End task" on a program that does not end at once posts a close request to
// its window: taken by the going window, it would send it to the tray again
// and start the game watch.
TEST_F(LoggingOff, EndTaskWhileTheSaveErrorIsOpenChangesNothing) {
    HWND form = nullptr;
    MessageBoxInfo box = LogOffFromTheTrayWithAFailingSave(form);
    ASSERT_NE(box.window, nullptr);

    PostMessageA(form, WM_CLOSE, 0, 0);
    PlayWhileTheBoxIsOpen();
    EXPECT_FALSE(IsWindowVisible(form));
    EXPECT_EQ(MessageBoxes(pid()), std::vector<HWND>{box.window});

    ExpectEndedWithTheFileUnchanged(box.window);
}

}  // namespace
