// The game watch and sweep, driven the way the program meets them: a real
// window of the game's class comes and goes, the timer's WM_TIMER reaches the
// form's timer window, and the message boxes are answered by a watcher.

#include "base/ScopedWin.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/DialogWatcher.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrayProbe.h"
#include "tests/support/ShellCallRecorder.h"
#include "ui/FrmQuillmere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";
constexpr char kConvertingTip[] = "Converting Screenshots";
constexpr char kMovingTip[] = "Moving Screenshots";
// Written into the record before each test; a sweep never writes it.
constexpr char kUntouchedTip[] = "untouched";

// A top-level window of the game's viewport class, there while the object lives.
class GameWindow {
public:
    GameWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kGameWindowClass;
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, kGameWindowClass, "Unreal Tournament", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~GameWindow() { DestroyWindow(window_); }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool created() const { return window_ != nullptr; }

private:
    HWND window_;
};

std::string Screenshot(uint8_t red, uint8_t green, uint8_t blue) {
    return ToString(BuildBmp24(MakeBitmap(16, 8, [=](uint32_t, uint32_t) { return Rgb{red, green, blue}; })));
}

// The screenshots in the order the sweep's search meets them.
std::vector<std::string> SearchOrder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\shot*.bmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::vector<uint8_t> ReadBytes(const std::string& path) { return ToBytes(ReadWholeFile(path)); }

// The colour at the middle of a JPEG file's picture.
Rgb MiddleColour(const std::string& path) {
    DecodedJpeg picture = DecodeJpeg(ReadBytes(path));
    size_t at = (size_t{picture.height / 2} * picture.width + picture.width / 2) * 3;
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

bool NearlyEqual(const Rgb& a, const Rgb& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 8) return false;
    return true;
}

// An unshared handle of another program: nobody else can open the file.
ScopedHandle LockFile(const std::string& path) {
    return ScopedHandle(
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

// What the tick's message box saw of the program while it was open.
struct BoxMoment {
    bool gameWasRunning = false;
    bool timerEnabled = false;
    bool windowVisible = false;
    std::string tip;
};

// The program as it waits in the tray: window hidden, icon up, timer running.
// The timer's own interval is too long to tick; the tests send its ticks.
class SweepTest : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        form = std::make_unique<TFrmQuillmere>();
        form->FillTrayIconData();

        game.write("UnrealTournament.exe", "MZ");
        form->EditUtSystemFolder.SetText(game.path());
        form->EditCopyScreenshotsFolder.SetText(target.path());
        SelectAction(SweepAction::ConvertInPlace);

        form->Timer.SetInterval(USER_TIMER_MAXIMUM);
        form->Timer.SetEnabled(true);
        form->AddTrayIcon(form->imgIconEnabled);
        ASSERT_TRUE(WaitForTrayIconCount(1));
        std::strcpy(form->TrayIconData.szTip, kUntouchedTip);
    }
    void TearDown() override {
        form->DeleteTrayIcon();
        form.reset();
    }

    void SelectAction(SweepAction action) {
        switch (action) {
            case SweepAction::ConvertInPlace: form->RadButConvertSreenshots.SetChecked(true); break;
            case SweepAction::ConvertAndMove: form->RadButCopyConvertSreenshots.SetChecked(true); break;
            case SweepAction::MoveUnconverted: form->RadButCopySreenshots.SetChecked(true); break;
            case SweepAction::DoNothing: form->RadButDisabled.SetChecked(true); break;
            case SweepAction::NoneChosen:
                for (TRadioButton* button : {&form->RadButConvertSreenshots, &form->RadButCopyConvertSreenshots,
                                             &form->RadButCopySreenshots, &form->RadButDisabled})
                    button->SetChecked(false);
                break;
        }
    }

    void Tick() { SendMessageA(form->Timer.Handle(), WM_TIMER, TTimer::kTimerId, 0); }

    // One run of the game, seen by a poll, then the first poll after it closed.
    void PlayAndQuit() {
        {
            GameWindow running;
            ASSERT_TRUE(running.created());
            Tick();
            ASSERT_TRUE(form->GameWasRunning);
        }
        Tick();
    }

    std::string Tip() const { return form->TrayIconData.szTip; }

    BoxMoment Moment() const {
        return {form->GameWasRunning, form->Timer.Enabled(), form->Visible(), Tip()};
    }

    TempDir game;
    TempDir target;
    std::unique_ptr<TFrmQuillmere> form;
    std::vector<ShellCall> shellCalls;
};

// ---------------------------------------------------------------------------
// One row per outcome of a sweep event.

enum class Setup {
    TwoScreenshots,
    NoScreenshot,
    NeitherFolderValid,
    NoTargetFolder,
    // The folder checks come before the search: they fail with no screenshot too.
    NoScreenshotNeitherFolderValid,
    NoScreenshotNoTargetFolder,
    FolderNamedLikeAScreenshot,
    // A folder that refuses new files, even to root: the copy itself fails
    // (the source opened fine), with no small file system to mount.
    TargetRefusesNewFiles,
};

struct OutcomeCase {
    const char* name;
    SweepAction action;
    Setup setup = Setup::TwoScreenshots;
    // After the event.
    int trayIcons = 1;
    const char* tip = kUntouchedTip;
    bool timerRunning = true;
    bool windowShown = false;
    const char* message = nullptr;  // null: no message box
    bool flagSetWhileBoxOpen = false;
    bool screenshotsHandled = false;
    // The tip that reached the shell, with the busy picture, before the
    // first screenshot was touched; null: the sweep did not touch the tray.
    const char* busyTip = nullptr;
    std::vector<std::string> gameFiles{};
    std::vector<std::string> targetFiles{};
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kBothShots = {"UnrealTournament.exe", "shot0000.bmp", "shot0001.bmp"};
const std::vector<std::string> kBothShotsWithoutGame = {"shot0000.bmp", "shot0001.bmp"};

const OutcomeCase kOutcomes[] = {
    {.name = "DoneConvertInPlace", .action = SweepAction::ConvertInPlace, .tip = "Quillmere", .screenshotsHandled = true,
     .busyTip = kConvertingTip, .gameFiles = {"UnrealTournament.exe", "shot1.jpg", "shot2.jpg"}},
    {.name = "DoneConvertAndMove", .action = SweepAction::ConvertAndMove, .tip = "Quillmere", .screenshotsHandled = true,
     .busyTip = kConvertingTip, .gameFiles = {"UnrealTournament.exe"}, .targetFiles = {"shot1.jpg", "shot2.jpg"}},
    {.name = "DoneMove", .action = SweepAction::MoveUnconverted, .tip = "Quillmere", .screenshotsHandled = true,
     .busyTip = kMovingTip, .gameFiles = {"UnrealTournament.exe"}, .targetFiles = {"shot1.bmp", "shot2.bmp"}},
    {.name = "DoneConvertInPlaceWithoutATargetFolder", .action = SweepAction::ConvertInPlace,
     .setup = Setup::NoTargetFolder, .tip = "Quillmere", .screenshotsHandled = true, .busyTip = kConvertingTip,
     .gameFiles = {"UnrealTournament.exe", "shot1.jpg", "shot2.jpg"}},
    {.name = "NoScreenshot", .action = SweepAction::ConvertInPlace, .setup = Setup::NoScreenshot,
     .gameFiles = {"UnrealTournament.exe"}},
    {.name = "Disabled", .action = SweepAction::DoNothing, .gameFiles = kBothShots},
    {.name = "NoActionSelected", .action = SweepAction::NoneChosen, .gameFiles = kBothShots},
    {.name = "GameFolderFailedConvertInPlace", .action = SweepAction::ConvertInPlace, .setup = Setup::NeitherFolderValid,
     .trayIcons = 0, .timerRunning = false, .windowShown = true, .message = kGameFolderMessage,
     .flagSetWhileBoxOpen = true, .gameFiles = kBothShotsWithoutGame},
    {.name = "GameFolderFailedConvertAndMove", .action = SweepAction::ConvertAndMove, .setup = Setup::NeitherFolderValid,
     .trayIcons = 0, .timerRunning = false, .windowShown = true, .message = kGameFolderMessage,
     .flagSetWhileBoxOpen = true, .gameFiles = kBothShotsWithoutGame},
    {.name = "GameFolderFailedMove", .action = SweepAction::MoveUnconverted, .setup = Setup::NeitherFolderValid, .trayIcons = 0,
     .timerRunning = false, .windowShown = true, .message = kGameFolderMessage, .flagSetWhileBoxOpen = true,
     .gameFiles = kBothShotsWithoutGame},
    {.name = "TargetFolderFailedConvertAndMove", .action = SweepAction::ConvertAndMove, .setup = Setup::NoTargetFolder,
     .trayIcons = 0, .timerRunning = false, .windowShown = true, .message = kTargetFolderMessage,
     .flagSetWhileBoxOpen = true, .gameFiles = kBothShots},
    {.name = "TargetFolderFailedMove", .action = SweepAction::MoveUnconverted, .setup = Setup::NoTargetFolder, .trayIcons = 0,
     .timerRunning = false, .windowShown = true, .message = kTargetFolderMessage, .flagSetWhileBoxOpen = true,
     .gameFiles = kBothShots},
    {.name = "GameFolderFailedWithoutScreenshots", .action = SweepAction::ConvertInPlace,
     .setup = Setup::NoScreenshotNeitherFolderValid, .trayIcons = 0, .timerRunning = false, .windowShown = true,
     .message = kGameFolderMessage, .flagSetWhileBoxOpen = true},
    {.name = "TargetFolderFailedWithoutScreenshots", .action = SweepAction::ConvertAndMove,
     .setup = Setup::NoScreenshotNoTargetFolder, .trayIcons = 0, .timerRunning = false, .windowShown = true,
     .message = kTargetFolderMessage, .flagSetWhileBoxOpen = true, .gameFiles = {"UnrealTournament.exe"}},
    // A folder that matches the pattern is taken as a screenshot, and fails.
    {.name = "ConvertFailed", .action = SweepAction::ConvertInPlace, .setup = Setup::FolderNamedLikeAScreenshot,
     .tip = "Quillmere", .message = kConversionMessage, .busyTip = kConvertingTip,
     .gameFiles = {"UnrealTournament.exe", "shot0000.bmp"}},
    {.name = "MoveFailed", .action = SweepAction::MoveUnconverted, .setup = Setup::FolderNamedLikeAScreenshot,
     .tip = "Quillmere", .message = kMoveMessage, .busyTip = kMovingTip,
     .gameFiles = {"UnrealTournament.exe", "shot0000.bmp"}},
    {.name = "MoveCopyFailed", .action = SweepAction::MoveUnconverted, .setup = Setup::TargetRefusesNewFiles,
     .tip = "Quillmere", .message = kMoveMessage, .busyTip = kMovingTip, .gameFiles = kBothShots},
};

class SweepOutcomeTest : public SweepTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(SweepOutcomeTest, LeavesTrayTimerWindowMessageFlagAndFiles) {
    const OutcomeCase& c = GetParam();
    std::vector<std::string> screenshots;
    switch (c.setup) {
        case Setup::NoScreenshot:
        case Setup::NoScreenshotNoTargetFolder: break;
        case Setup::FolderNamedLikeAScreenshot: game.subfolder("shot0000.bmp"); break;
        case Setup::NoScreenshotNeitherFolderValid: DeleteFileA(game.file("UnrealTournament.exe").c_str()); break;
        case Setup::NeitherFolderValid:
            DeleteFileA(game.file("UnrealTournament.exe").c_str());
            [[fallthrough]];
        case Setup::TwoScreenshots:
        case Setup::NoTargetFolder:
        case Setup::TargetRefusesNewFiles:
            screenshots = {Screenshot(200, 30, 30), Screenshot(30, 30, 200)};
            game.write("shot0000.bmp", screenshots[0]);
            game.write("shot0001.bmp", screenshots[1]);
            break;
    }
    switch (c.setup) {
        case Setup::NoTargetFolder:
        case Setup::NeitherFolderValid:
        case Setup::NoScreenshotNoTargetFolder:
        case Setup::NoScreenshotNeitherFolderValid: form->EditCopyScreenshotsFolder.SetText(target.file("gone")); break;
        case Setup::TargetRefusesNewFiles: form->EditCopyScreenshotsFolder.SetText("Z:\\proc"); break;
        default: break;
    }
    SelectAction(c.action);
    const size_t screenshotsBefore = SearchOrder(game.path()).size();

    std::optional<BoxMoment> moment;
    DialogWatcher watcher({}, [&](const DialogRecord&) { moment = Moment(); });
    {
        ShellCallRecorder shell([&] { return std::to_string(SearchOrder(game.path()).size()); });
        PlayAndQuit();
        shellCalls = shell.calls();
    }
    if (c.busyTip) {
        // The busy picture and tip before any screenshot was touched, the
        // watching ones after the last (or after the failure).
        const std::string left = c.screenshotsHandled ? "0" : std::to_string(screenshotsBefore);
        ASSERT_EQ(shellCalls.size(), 2u);
        EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_EQ(shellCalls[0].icon, form->ImgIconConverting.IconHandle());
        EXPECT_EQ(shellCalls[0].tip, c.busyTip);
        EXPECT_EQ(shellCalls[0].note, std::to_string(screenshotsBefore));
        EXPECT_EQ(shellCalls[1].message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_EQ(shellCalls[1].icon, form->imgIconEnabled.IconHandle());
        EXPECT_EQ(shellCalls[1].tip, "Quillmere");
        EXPECT_EQ(shellCalls[1].note, left);
    } else if (c.trayIcons == 0) {
        ASSERT_EQ(shellCalls.size(), 1u);
        EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_DELETE));
    } else {
        EXPECT_TRUE(shellCalls.empty()) << "the tray changed";
    }

    ASSERT_TRUE(WaitForTrayIconCount(c.trayIcons));
    if (c.trayIcons == 1) {
        EXPECT_EQ(form->TrayIconData.hIcon, form->imgIconEnabled.IconHandle());
        EXPECT_EQ(std::string(form->TrayIconData.szTip, 64), c.tip + std::string(64 - std::strlen(c.tip), '\0'));
    }
    EXPECT_EQ(form->Timer.Enabled(), c.timerRunning);
    EXPECT_EQ(form->Visible(), c.windowShown);
    EXPECT_FALSE(form->GameWasRunning);

    if (c.message) {
        ASSERT_EQ(watcher.dialogs().size(), 1u);
        const DialogRecord& box = watcher.dialogs()[0];
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.icon, DialogIcon::Information);
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        EXPECT_EQ(box.owner, Application->Handle());
        if (c.windowShown) {
            EXPECT_NE(std::find(box.disabledWindows.begin(), box.disabledWindows.end(), form->Handle()),
                      box.disabledWindows.end());
        }
        ASSERT_TRUE(moment);
        EXPECT_EQ(moment->gameWasRunning, c.flagSetWhileBoxOpen);
        // The folder path stops the timer and shows the window before its box;
        // the sweep's path restores the watching tip before its box.
        EXPECT_EQ(moment->timerEnabled, c.timerRunning);
        EXPECT_EQ(moment->windowVisible, c.windowShown);
        if (c.trayIcons == 1) {
            EXPECT_EQ(moment->tip, "Quillmere");
        }
    } else {
        EXPECT_TRUE(watcher.dialogs().empty());
    }

    EXPECT_EQ(SortedNames(game.path()), c.gameFiles);
    EXPECT_EQ(SortedNames(target.path()), c.targetFiles);

    // Nothing lost: each picture is still in the game folder or in an output.
    std::string outputFolder = c.action == SweepAction::ConvertInPlace ? game.path() : target.path();
    if (c.screenshotsHandled && c.action == SweepAction::MoveUnconverted) {
        std::vector<std::string> copies = {ReadWholeFile(target.file("shot1.bmp")),
                                           ReadWholeFile(target.file("shot2.bmp"))};
        std::sort(copies.begin(), copies.end());
        std::sort(screenshots.begin(), screenshots.end());
        EXPECT_EQ(copies, screenshots);
    } else if (c.screenshotsHandled) {
        std::vector<Rgb> colours = {MiddleColour(outputFolder + "\\shot1.jpg"),
                                    MiddleColour(outputFolder + "\\shot2.jpg")};
        std::sort(colours.begin(), colours.end());
        EXPECT_TRUE(NearlyEqual(colours[0], {30, 30, 200}));
        EXPECT_TRUE(NearlyEqual(colours[1], {200, 30, 30}));
    } else if (!screenshots.empty()) {
        EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), screenshots[0]);
        EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), screenshots[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SweepOutcomeTest, testing::ValuesIn(kOutcomes),
                         [](const testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The watch.

TEST_F(SweepTest, GameStartedAndClosedBetweenTwoPollsGivesNoSweep) {
    game.write("shot0000.bmp", Screenshot(1, 2, 3));
    { GameWindow running; }
    Tick();
    EXPECT_FALSE(form->GameWasRunning);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp"}));
}

TEST_F(SweepTest, GameRunningOverManyPollsGivesNoSweepUntilItCloses) {
    game.write("shot0000.bmp", Screenshot(1, 2, 3));
    {
        GameWindow running;
        for (int poll = 0; poll < 3; ++poll) Tick();
        EXPECT_TRUE(form->GameWasRunning);
        EXPECT_TRUE(FileExists(game.file("shot0000.bmp")));
    }
    Tick();
    EXPECT_FALSE(FileExists(game.file("shot0000.bmp")));
    EXPECT_TRUE(FileExists(game.file("shot1.jpg")));
}

// Handles this thread's messages, the timer's real ticks among them, until
// done() holds or the time is up.
template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs = 5000) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Application->ProcessMessages();
        Sleep(10);
    }
    return true;
}

TEST_F(SweepTest, GameClosedWhileTheTimerIsStoppedIsSweptAtTheFirstTickAfterARestart) {
    game.write("shot0000.bmp", Screenshot(1, 2, 3));
    form->Timer.SetInterval(20);
    {
        GameWindow running;
        ASSERT_TRUE(PumpUntil([&] { return form->GameWasRunning; }));
        form->Timer.SetEnabled(false);
    }
    PumpUntil([] { return false; }, 500);
    EXPECT_TRUE(form->GameWasRunning);
    EXPECT_TRUE(FileExists(game.file("shot0000.bmp")));

    form->Timer.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return FileExists(game.file("shot1.jpg")); }));
    EXPECT_FALSE(form->GameWasRunning);
    EXPECT_FALSE(FileExists(game.file("shot0000.bmp")));
}

// ---------------------------------------------------------------------------
// Names and numbers.

TEST_F(SweepTest, OutputNumbersContinueTheOutputFolderInSearchOrder) {
    for (const char* name : {"shot1.jpg", "shot2.jpg", "shot3.jpg"}) game.write(name, "old");
    game.write("shot0005.bmp", Screenshot(220, 20, 20));
    game.write("shot0006.bmp", Screenshot(20, 20, 220));
    std::vector<std::string> order = SearchOrder(game.path());
    ASSERT_EQ(order.size(), 2u);

    DialogWatcher watcher;
    PlayAndQuit();

    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg", "shot2.jpg",
                                                              "shot3.jpg", "shot4.jpg", "shot5.jpg"}));
    Rgb first = order[0] == "shot0005.bmp" ? Rgb{220, 20, 20} : Rgb{20, 20, 220};
    Rgb second = order[0] == "shot0005.bmp" ? Rgb{20, 20, 220} : Rgb{220, 20, 20};
    EXPECT_TRUE(NearlyEqual(MiddleColour(game.file("shot4.jpg")), first));
    EXPECT_TRUE(NearlyEqual(MiddleColour(game.file("shot5.jpg")), second));
    EXPECT_EQ(ReadWholeFile(game.file("shot1.jpg")), "old");
}

TEST_F(SweepTest, UpperCaseNameIsAScreenshot) {
    game.write("SHOT0001.BMP", Screenshot(1, 2, 3));
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
}

// Moving into the searched folder itself: each shot<N>.bmp written matches the
// pattern again, and must wait for the next sweep rather than be moved again.
// Wine's search lists the whole folder when it starts, so under Wine this
// test cannot tell a sweep that takes every name before the first move from
// one that keeps its search open while it moves (on Windows the open search
// could return the new names). What it catches is a sweep that searches
// again during the event: each shot<N>.bmp would then be moved on to a
// higher number, and the names and contents below would not match.
TEST_F(SweepTest, MoveIntoTheGameFolderItselfHandlesOnlyTheNamesFoundAtTheStart) {
    SelectAction(SweepAction::MoveUnconverted);
    form->EditCopyScreenshotsFolder.SetText(game.path());
    std::vector<std::string> pictures;
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "shot%04d.bmp", i);
        pictures.push_back(Screenshot(static_cast<uint8_t>(i), 0, 0));
        game.write(name, pictures.back());
    }
    std::vector<std::string> order = SearchOrder(game.path());

    DialogWatcher watcher;
    PlayAndQuit();

    EXPECT_TRUE(watcher.dialogs().empty());
    std::vector<std::string> expected = {"UnrealTournament.exe"};
    for (int n = 1; n <= 20; ++n) expected.push_back("shot" + std::to_string(n) + ".bmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(game.path()), expected);
    // shot<N>.bmp is the N-th name the search gave, unchanged.
    for (size_t n = 1; n <= order.size(); ++n) {
        int index = std::stoi(order[n - 1].substr(4, 4));
        EXPECT_EQ(ReadWholeFile(game.file("shot" + std::to_string(n) + ".bmp")), pictures[index]) << n;
    }
}

// ---------------------------------------------------------------------------
// The picture and the quality.

struct QualityCase {
    int position;
    // Entries 0, 1, 5, 6, 14, 15, 27, 28 of the zig-zag order: the first row
    // of the luminance table.
    std::vector<int> firstLuminanceRow;
};

class SweepQualityTest : public SweepTest, public testing::WithParamInterface<QualityCase> {};

TEST_P(SweepQualityTest, IsAHundredMinusTheTrackBarPosition) {
    form->TrackBarJpgCompression.SetPosition(GetParam().position);
    game.write("shot0000.bmp", Screenshot(90, 120, 150));
    PlayAndQuit();

    std::vector<uint8_t> jpeg = ReadBytes(game.file("shot1.jpg"));
    std::vector<JpegSegment> segments = ParseSegments(jpeg);
    auto table = std::find_if(segments.begin(), segments.end(), [](const JpegSegment& s) { return s.marker == 0xDB; });
    ASSERT_NE(table, segments.end());
    ASSERT_EQ(table->body.size(), 65u);
    std::vector<int> row;
    for (int index : {0, 1, 5, 6, 14, 15, 27, 28}) row.push_back(table->body[1 + index]);
    EXPECT_EQ(row, GetParam().firstLuminanceRow);
}

INSTANTIATE_TEST_SUITE_P(Positions, SweepQualityTest,
                         testing::Values(QualityCase{0, {1, 1, 1, 1, 1, 1, 1, 1}},
                                         QualityCase{25, {8, 6, 5, 8, 12, 20, 26, 31}},
                                         QualityCase{100, {255, 255, 255, 255, 255, 255, 255, 255}}),
                         [](const testing::TestParamInfo<QualityCase>& info) {
                             return "Position" + std::to_string(info.param.position);
                         });

TEST_F(SweepTest, ZeroLengthScreenshotGivesAZeroLengthJpegAndIsDeleted) {
    game.write("shot0000.bmp", "");
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(ReadWholeFile(game.file("shot1.jpg")), "");
}

// The source cannot be deleted: it stays for the next sweep, with no message.
TEST_F(SweepTest, ReadOnlyScreenshotIsConvertedAndStays) {
    std::string picture = Screenshot(1, 2, 3);
    game.write("shot0000.bmp", picture);
    SetFileAttributesA(game.file("shot0000.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp", "shot1.jpg"}));
    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), picture);
    EXPECT_EQ(Tip(), "Quillmere");
}

// The copy takes the source's attributes, read-only included, and is still
// flushed before the source would go.
TEST_F(SweepTest, ReadOnlyScreenshotIsMovedAsAReadOnlyCopyAndStays) {
    SelectAction(SweepAction::MoveUnconverted);
    std::string picture = Screenshot(1, 2, 3);
    game.write("shot0000.bmp", picture);
    SetFileAttributesA(game.file("shot0000.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp"}));
    EXPECT_EQ(SortedNames(target.path()), std::vector<std::string>{"shot1.bmp"});
    EXPECT_EQ(ReadWholeFile(target.file("shot1.bmp")), picture);
    EXPECT_TRUE(GetFileAttributesA(target.file("shot1.bmp").c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(SweepTest, FolderTextsEndingInASeparatorWork) {
    form->EditUtSystemFolder.SetText(game.path() + "\\");
    form->EditCopyScreenshotsFolder.SetText(target.path() + "\\");
    for (SweepAction action : {SweepAction::ConvertInPlace, SweepAction::ConvertAndMove, SweepAction::MoveUnconverted}) {
        game.write("shot0000.bmp", Screenshot(1, 2, 3));
        SelectAction(action);
        DialogWatcher watcher;
        PlayAndQuit();
        EXPECT_TRUE(watcher.dialogs().empty());
        EXPECT_FALSE(FileExists(game.file("shot0000.bmp")));
    }
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.bmp", "shot1.jpg"}));
}

// ---------------------------------------------------------------------------
// A failure in the middle of a sweep.

std::string ActionName(const testing::TestParamInfo<SweepAction>& info) {
    switch (info.param) {
        case SweepAction::ConvertInPlace: return "ConvertInPlace";
        case SweepAction::ConvertAndMove: return "ConvertAndMove";
        default: return "Move";
    }
}

class SweepFailureTest : public SweepTest, public testing::WithParamInterface<SweepAction> {};

// The second screenshot in search order is held open by another program.
TEST_P(SweepFailureTest, FailingScreenshotStopsTheSweepAndLosesNothing) {
    SelectAction(GetParam());
    const Rgb colours[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(Screenshot(colours[i][0], colours[i][1], colours[i][2]));
        game.write("shot000" + std::to_string(i) + ".bmp", pictures[i]);
    }
    std::vector<std::string> order = SearchOrder(game.path());
    ASSERT_EQ(order.size(), 3u);
    auto indexOf = [](const std::string& name) { return name[7] - '0'; };
    std::string outputFolder = GetParam() == SweepAction::ConvertInPlace ? game.path() : target.path();
    std::string extension = GetParam() == SweepAction::MoveUnconverted ? ".bmp" : ".jpg";

    DialogWatcher watcher;
    {
        ScopedHandle lock = LockFile(game.file(order[1]));
        ASSERT_TRUE(lock);
        PlayAndQuit();
    }

    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(watcher.dialogs()[0].text, GetParam() == SweepAction::MoveUnconverted ? kMoveMessage : kConversionMessage);
    EXPECT_EQ(Tip(), "Quillmere");
    EXPECT_TRUE(form->Timer.Enabled());
    EXPECT_FALSE(form->GameWasRunning);

    EXPECT_FALSE(FileExists(game.file(order[0])));
    EXPECT_EQ(ReadWholeFile(game.file(order[1])), pictures[indexOf(order[1])]);
    EXPECT_EQ(ReadWholeFile(game.file(order[2])), pictures[indexOf(order[2])]);
    std::string done = outputFolder + "\\shot1" + extension;
    if (GetParam() == SweepAction::MoveUnconverted) {
        EXPECT_EQ(ReadWholeFile(done), pictures[indexOf(order[0])]);
    } else {
        EXPECT_TRUE(NearlyEqual(MiddleColour(done), colours[indexOf(order[0])]));
    }
    EXPECT_FALSE(FileExists(outputFolder + "\\shot2" + extension));
}

INSTANTIATE_TEST_SUITE_P(Actions, SweepFailureTest,
                         testing::Values(SweepAction::ConvertInPlace, SweepAction::ConvertAndMove, SweepAction::MoveUnconverted),
                         ActionName);

TEST_F(SweepTest, CorruptScreenshotGivesTheConversionMessageAndStays) {
    game.write("shot0000.bmp", "this is no bitmap");
    DialogWatcher watcher;
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(watcher.dialogs()[0].text, kConversionMessage);
    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), "this is no bitmap");
}

// Ticks go on inside the failure box's modal loop; the flag is already clear,
// so they start no second sweep over the same screenshot.
TEST_F(SweepTest, TickDuringTheFailureMessageStartsNoSweep) {
    game.write("shot0000.bmp", "this is no bitmap");
    std::vector<BoxMoment> moments;
    DialogWatcher watcher({}, [&](const DialogRecord&) {
        Tick();
        Tick();
        moments.push_back(Moment());
    });
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_FALSE(moments[0].gameWasRunning);
    EXPECT_TRUE(FileExists(game.file("shot0000.bmp")));
}

// A run of the game that starts and ends while the failure box is open is
// swept by a tick inside the box's modal loop.
TEST_F(SweepTest, GamePlayedWhileTheFailureMessageIsOpenIsSweptThere) {
    game.write("shot0000.bmp", "this is no bitmap");
    DialogWatcher watcher({}, [&](const DialogRecord&) {
        game.write("shot0000.bmp", Screenshot(1, 2, 3));
        PlayAndQuit();
    });
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_FALSE(form->GameWasRunning);
    EXPECT_EQ(Tip(), "Quillmere");
}

}  // namespace
