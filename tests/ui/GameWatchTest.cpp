// The game watch, driven the way the program meets it: a real window of the
// game's class comes and goes, the timer's WM_TIMER reaches the form's timer
// window, and the message boxes are answered by a watcher. What the sweep
// does to the files is its own suite's (tests/sweep/SweepTest.cpp); here is
// what the form does around it: the tray, the timer, the window and the boxes.

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "tests/support/DialogWatcher.h"
#include "tests/support/FormInProcess.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/ScreenshotFiles.h"
#include "tests/support/ShellCallRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrayProbe.h"
#include "ui/FrmQuillmere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";
// The busy tips of a sweep of two screenshots, and of one.
constexpr char kConvertingTwoTip[] = "Converting Screenshots: 0 of 2";
constexpr char kConvertingOneOfTwoTip[] = "Converting Screenshots: 1 of 2";
constexpr char kMovingTwoTip[] = "Moving Screenshots: 0 of 2";
constexpr char kMovingOneOfTwoTip[] = "Moving Screenshots: 1 of 2";
constexpr char kConvertingOneTip[] = "Converting Screenshots: 0 of 1";
constexpr char kMovingOneTip[] = "Moving Screenshots: 0 of 1";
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

// What the tick's message box saw of the program while it was open.
struct BoxMoment {
    bool gameWasRunning = false;
    bool timerEnabled = false;
    bool windowVisible = false;
    std::string tip;
};

// The program as it waits in the tray: window hidden, icon up, timer running.
// The timer's own interval is too long to tick; the tests send its ticks.
class GameWatchTest : public testing::Test {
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

    void SelectAction(SweepAction action) { ChooseAction(*form, action); }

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
};

// ---------------------------------------------------------------------------
// What one run of the game leaves: the tray, the timer, the window, the
// message and the files. One table for each way the run ends: a folder's
// warning, a sweep, or no sweep at all.

// The game folder's screenshots before the run.
enum class Screenshots {
    Two,
    None,
    // A folder that matches the pattern is taken as a screenshot, and stays.
    FolderOfAShotName,
};

// The folders the form names before the run.
enum class Folders {
    Valid,
    TargetGone,
    // The folder checks come before the search: they fail with no screenshot too.
    NeitherValid,
    // A folder that refuses new files, even to root: the copy itself fails
    // (the source opened fine), with no small file system to mount.
    TargetRefusesNewFiles,
};

const std::vector<std::string> kBothShots = {"UnrealTournament.exe", "shot0000.bmp", "shot0001.bmp"};
const std::vector<std::string> kBothShotsWithoutGame = {"shot0000.bmp", "shot0001.bmp"};

// The program in the tray with an action, its folders and its screenshots;
// one run of the game is played with the shell's calls and the box recorded.
class GameRunTest : public GameWatchTest {
protected:
    void Arrange(SweepAction action, Screenshots shots, Folders folders) {
        if (shots == Screenshots::Two) {
            pictures = {ScreenshotBmp(200, 30, 30), ScreenshotBmp(30, 30, 200)};
            game.write("shot0000.bmp", pictures[0]);
            game.write("shot0001.bmp", pictures[1]);
        } else if (shots == Screenshots::FolderOfAShotName) {
            game.subfolder("shot0000.bmp");
        }
        if (folders == Folders::NeitherValid) DeleteFileA(game.file("UnrealTournament.exe").c_str());
        if (folders == Folders::TargetGone || folders == Folders::NeitherValid)
            form->EditCopyScreenshotsFolder.SetText(target.file("gone"));
        if (folders == Folders::TargetRefusesNewFiles) form->EditCopyScreenshotsFolder.SetText("Z:\\proc");
        SelectAction(action);
        screenshotsBefore = SearchOrder(game.path()).size();
    }

    void PlayRecorded() {
        DialogWatcher watcher({}, [&](const DialogRecord&) { moment = Moment(); });
        {
            ShellCallRecorder shell([&] { return std::to_string(SearchOrder(game.path()).size()); });
            PlayAndQuit();
            shellCalls = shell.calls();
        }
        dialogs = watcher.dialogs();
    }

    // The one box of the run, answered with OK: the program's warning, or
    // the screenshots that stayed.
    void ExpectTheWarning(const char* text, const char* caption = "Warning") const {
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_TRUE(IsMessageBox(dialogs[0], caption, text, DialogIcon::Information, {IDOK}));
        EXPECT_EQ(dialogs[0].owner, Application->Handle());
    }

    void ExpectTheWatchingIcon(const char* tip) const {
        ASSERT_TRUE(WaitForTrayIconCount(1));
        EXPECT_EQ(form->TrayIconData.hIcon, form->imgIconEnabled.IconHandle());
        EXPECT_EQ(std::string(form->TrayIconData.szTip, 64), tip + std::string(64 - std::strlen(tip), '\0'));
    }

    void ExpectTheFiles(const std::vector<std::string>& gameFiles, const std::vector<std::string>& targetFiles) const {
        EXPECT_EQ(SortedNames(game.path()), gameFiles);
        EXPECT_EQ(SortedNames(target.path()), targetFiles);
    }

    // Nothing lost: each picture is still in the game folder...
    void ExpectTheScreenshotsStayed() const {
        if (pictures.empty()) return;
        EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), pictures[0]);
        EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), pictures[1]);
    }

    // ... or in an output.
    void ExpectTheScreenshotsHandled(SweepAction action) {
        if (action == SweepAction::MoveUnconverted) {
            std::vector<std::string> copies = {ReadWholeFile(target.file("shot1.bmp")),
                                               ReadWholeFile(target.file("shot2.bmp"))};
            std::sort(copies.begin(), copies.end());
            std::sort(pictures.begin(), pictures.end());
            EXPECT_EQ(copies, pictures);
            return;
        }
        const std::string outputFolder = action == SweepAction::ConvertInPlace ? game.path() : target.path();
        std::vector<Rgb> colours = {MiddleColour(outputFolder + "\\shot1.jpg"), MiddleColour(outputFolder + "\\shot2.jpg")};
        std::sort(colours.begin(), colours.end());
        EXPECT_TRUE(NearlyEqual(colours[0], {30, 30, 200}));
        EXPECT_TRUE(NearlyEqual(colours[1], {200, 30, 30}));
    }

    std::vector<std::string> pictures;
    size_t screenshotsBefore = 0;
    std::optional<BoxMoment> moment;
    std::vector<ShellCall> shellCalls;
    std::vector<DialogRecord> dialogs;
};

template <class Case>
std::string RowName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A folder that is not valid stops the watch before any screenshot is
// touched: the icon goes, the window comes up disabled under the warning, and
// the sweep stays owed while the box is open.
struct FolderWarningCase {
    const char* name;
    SweepAction action;
    Screenshots screenshots;
    Folders folders;
    const char* message;
    std::vector<std::string> gameFiles;
};

class FolderWarningTest : public GameRunTest, public testing::WithParamInterface<FolderWarningCase> {};

TEST_P(FolderWarningTest, StopsTheWatchAndShowsTheWindow) {
    const FolderWarningCase& c = GetParam();
    Arrange(c.action, c.screenshots, c.folders);
    PlayRecorded();

    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_DELETE));
    ASSERT_TRUE(WaitForTrayIconCount(0));
    EXPECT_FALSE(form->Timer.Enabled());
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->GameWasRunning);

    ASSERT_NO_FATAL_FAILURE(ExpectTheWarning(c.message));
    EXPECT_NE(std::find(dialogs[0].disabledWindows.begin(), dialogs[0].disabledWindows.end(), form->Handle()),
              dialogs[0].disabledWindows.end());
    ASSERT_TRUE(moment);
    // The timer stops and the window shows before the box.
    EXPECT_TRUE(moment->gameWasRunning);
    EXPECT_FALSE(moment->timerEnabled);
    EXPECT_TRUE(moment->windowVisible);

    ExpectTheFiles(c.gameFiles, {});
    ExpectTheScreenshotsStayed();
}

const FolderWarningCase kFolderWarnings[] = {
    {"ConvertInPlaceWarnsOfTheGameFolder", SweepAction::ConvertInPlace, Screenshots::Two, Folders::NeitherValid,
     kGameFolderMessage, kBothShotsWithoutGame},
    {"ConvertAndMoveWarnsOfTheGameFolderFirst", SweepAction::ConvertAndMove, Screenshots::Two, Folders::NeitherValid,
     kGameFolderMessage, kBothShotsWithoutGame},
    {"MoveWarnsOfTheGameFolderFirst", SweepAction::MoveUnconverted, Screenshots::Two, Folders::NeitherValid,
     kGameFolderMessage, kBothShotsWithoutGame},
    {"ConvertAndMoveWarnsOfTheTargetFolder", SweepAction::ConvertAndMove, Screenshots::Two, Folders::TargetGone,
     kTargetFolderMessage, kBothShots},
    {"MoveWarnsOfTheTargetFolder", SweepAction::MoveUnconverted, Screenshots::Two, Folders::TargetGone,
     kTargetFolderMessage, kBothShots},
    {"GameFolderWarningComesWithoutScreenshotsToo", SweepAction::ConvertInPlace, Screenshots::None,
     Folders::NeitherValid, kGameFolderMessage, {}},
    {"TargetFolderWarningComesWithoutScreenshotsToo", SweepAction::ConvertAndMove, Screenshots::None,
     Folders::TargetGone, kTargetFolderMessage, {"UnrealTournament.exe"}},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, FolderWarningTest, testing::ValuesIn(kFolderWarnings), RowName<FolderWarningCase>);

// A sweep shows the busy picture and tip before it touches the first
// screenshot, and the watching ones after the last, or after a failure and
// before the failure's message; the watch goes on, the window stays hidden.
// A first screenshot slower than the tip's interval adds the busy tip once
// more, with its count.
struct SweepRunCase {
    const char* name;
    SweepAction action;
    Screenshots screenshots;
    Folders folders;
    const char* busyTip;
    const char* laterTip;  // null: no later tip, since no later screenshot
    const char* message;  // null: every screenshot handled
    const char* caption;
    std::vector<std::string> gameFiles;
    std::vector<std::string> targetFiles{};
};

class SweepRunTest : public GameRunTest, public testing::WithParamInterface<SweepRunCase> {};

TEST_P(SweepRunTest, ShowsTheBusyTipThenWatchesOn) {
    const SweepRunCase& c = GetParam();
    Arrange(c.action, c.screenshots, c.folders);
    PlayRecorded();

    ASSERT_GE(shellCalls.size(), 2u);
    ASSERT_LE(shellCalls.size(), c.laterTip ? 3u : 2u);
    EXPECT_EQ(shellCalls.front().message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(shellCalls.front().icon, form->ImgIconConverting.IconHandle());
    EXPECT_EQ(shellCalls.front().tip, c.busyTip);
    EXPECT_EQ(shellCalls.front().note, std::to_string(screenshotsBefore));
    if (shellCalls.size() == 3) {
        EXPECT_EQ(shellCalls[1].icon, form->ImgIconConverting.IconHandle());
        EXPECT_EQ(shellCalls[1].tip, c.laterTip);
    }
    EXPECT_EQ(shellCalls.back().message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(shellCalls.back().icon, form->imgIconEnabled.IconHandle());
    EXPECT_EQ(shellCalls.back().tip, "Quillmere");
    EXPECT_EQ(shellCalls.back().note, c.message ? std::to_string(screenshotsBefore) : "0");
    ExpectTheWatchingIcon("Quillmere");
    EXPECT_TRUE(form->Timer.Enabled());
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->GameWasRunning);

    ExpectTheFiles(c.gameFiles, c.targetFiles);
    if (!c.message) {
        EXPECT_TRUE(dialogs.empty());
        ExpectTheScreenshotsHandled(c.action);
        return;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTheWarning(c.message, c.caption));
    ASSERT_TRUE(moment);
    EXPECT_FALSE(moment->gameWasRunning);
    EXPECT_TRUE(moment->timerEnabled);
    EXPECT_FALSE(moment->windowVisible);
    EXPECT_EQ(moment->tip, "Quillmere");
    ExpectTheScreenshotsStayed();
}

const SweepRunCase kSweepRuns[] = {
    {"ConvertInPlaceLeavesJpegsInTheGameFolder", SweepAction::ConvertInPlace, Screenshots::Two, Folders::Valid,
     kConvertingTwoTip, kConvertingOneOfTwoTip, nullptr, nullptr, {"UnrealTournament.exe", "shot1.jpg", "shot2.jpg"}},
    {"ConvertAndMoveLeavesJpegsInTheTargetFolder", SweepAction::ConvertAndMove, Screenshots::Two, Folders::Valid,
     kConvertingTwoTip, kConvertingOneOfTwoTip, nullptr, nullptr, {"UnrealTournament.exe"}, {"shot1.jpg", "shot2.jpg"}},
    {"MoveLeavesTheBitmapsInTheTargetFolder", SweepAction::MoveUnconverted, Screenshots::Two, Folders::Valid,
     kMovingTwoTip, kMovingOneOfTwoTip, nullptr, nullptr, {"UnrealTournament.exe"}, {"shot1.bmp", "shot2.bmp"}},
    {"ConvertInPlaceNeedsNoTargetFolder", SweepAction::ConvertInPlace, Screenshots::Two, Folders::TargetGone,
     kConvertingTwoTip, kConvertingOneOfTwoTip, nullptr, nullptr, {"UnrealTournament.exe", "shot1.jpg", "shot2.jpg"}},
    {"FailedConversionNamesTheScreenshot", SweepAction::ConvertInPlace, Screenshots::FolderOfAShotName,
     Folders::Valid, kConvertingOneTip, nullptr,
     "1 screenshot could not be converted and stays where it is:\rshot0000.bmp (cannot be read)", kStayedCaption,
     {"UnrealTournament.exe", "shot0000.bmp"}},
    {"FailedMoveNamesTheScreenshot", SweepAction::MoveUnconverted, Screenshots::FolderOfAShotName, Folders::Valid,
     kMovingOneTip, nullptr, "1 screenshot could not be moved and stays where it is:\rshot0000.bmp (cannot be read)",
     kStayedCaption, {"UnrealTournament.exe", "shot0000.bmp"}},
    {"FailedCopyGivesTheMoveMessage", SweepAction::MoveUnconverted, Screenshots::Two, Folders::TargetRefusesNewFiles,
     kMovingTwoTip, nullptr, kMoveMessage, "Warning", kBothShots},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, SweepRunTest, testing::ValuesIn(kSweepRuns), RowName<SweepRunCase>);

// The box names a screenshot that stays by its own characters, also those
// outside the code page: the best-fit "shot Alpha.bmp" would be the file
// beside it, which was converted.
TEST_F(GameWatchTest, ScreenshotThatStaysIsNamedByItsOwnCharacters) {
    WriteWholeFile(game.file(L"shot Ālpha.bmp"), "this is no bitmap");
    game.write("shot Alpha.bmp", ScreenshotBmp(200, 30, 30));
    DialogWatcher watcher;
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_TRUE(IsMessageBox(watcher.dialogs()[0], kStayedCaption,
                             std::string("1 screenshot could not be converted and stays where it is:\r"
                                         "shot Ālpha.bmp (not a bitmap or PNG: delete it or move it away)\r"
                                         "The other one was converted.\r") +
                                 kNamedOnceOne,
                             DialogIcon::Information, {IDOK}));
    EXPECT_EQ(ReadWholeFile(game.file(L"shot Ālpha.bmp")), "this is no bitmap");
    EXPECT_EQ(SortedNames(WideFromAnsi(game.path())),
              (std::vector<std::wstring>{L"UnrealTournament.exe", L"shot Ālpha.bmp", L"shot1.jpg"}));
}

// Nothing to do: the tray is not touched, no box comes, the watch goes on.
struct NoSweepCase {
    const char* name;
    SweepAction action;
    Screenshots screenshots;
    std::vector<std::string> gameFiles;
};

class NoSweepTest : public GameRunTest, public testing::WithParamInterface<NoSweepCase> {};

TEST_P(NoSweepTest, TouchesNeitherTheTrayNorTheFiles) {
    const NoSweepCase& c = GetParam();
    Arrange(c.action, c.screenshots, Folders::Valid);
    PlayRecorded();

    EXPECT_TRUE(shellCalls.empty()) << "the tray changed";
    ExpectTheWatchingIcon(kUntouchedTip);
    EXPECT_TRUE(form->Timer.Enabled());
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->GameWasRunning);
    EXPECT_TRUE(dialogs.empty());
    ExpectTheFiles(c.gameFiles, {});
    ExpectTheScreenshotsStayed();
}

const NoSweepCase kNoSweeps[] = {
    {"NoScreenshotIsNoSweep", SweepAction::ConvertInPlace, Screenshots::None, {"UnrealTournament.exe"}},
    {"DisabledDoesNothing", SweepAction::DoNothing, Screenshots::Two, kBothShots},
    {"NoActionChosenDoesNothing", SweepAction::NoneChosen, Screenshots::Two, kBothShots},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, NoSweepTest, testing::ValuesIn(kNoSweeps), RowName<NoSweepCase>);

// The form remembers for as long as it lives what its boxes named: a
// screenshot that no game can change is named after the first game it stays
// in, then no more until it changes; a read-only one after every game.
TEST_F(GameRunTest, AScreenshotNoGameCanChangeIsNamedOnceUntilItChanges) {
    game.write("shot0000.bmp", "this is no bitmap");
    game.write("shot0001.bmp", ScreenshotBmp(1, 2, 3));
    SetFileAttributesA(game.file("shot0001.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string notABitmap = "shot0000.bmp (not a bitmap or PNG: delete it or move it away)";
    const std::string readOnly = "shot0001.bmp (read-only or open in a viewer)";
    const bool notABitmapFirst = SearchOrder(game.path()).front() == "shot0000.bmp";
    const std::string both = "2 screenshots could not be converted and stay where they are:\r" +
                             (notABitmapFirst ? notABitmap + "\r" + readOnly : readOnly + "\r" + notABitmap) +
                             "\r" + kNamedOnceOne;
    const std::string readOnlyAlone = "1 screenshot could not be converted and stays where it is:\r" + readOnly;

    PlayRecorded();
    ASSERT_NO_FATAL_FAILURE(ExpectTheWarning(both.c_str(), kStayedCaption));
    PlayRecorded();
    ASSERT_NO_FATAL_FAILURE(ExpectTheWarning(readOnlyAlone.c_str(), kStayedCaption));
    PlayRecorded();
    ASSERT_NO_FATAL_FAILURE(ExpectTheWarning(readOnlyAlone.c_str(), kStayedCaption));
    game.write("shot0000.bmp", "this is no bitmap either");
    PlayRecorded();
    ASSERT_NO_FATAL_FAILURE(ExpectTheWarning(both.c_str(), kStayedCaption));

    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), "this is no bitmap either");
    EXPECT_EQ(SortedNames(game.path()), kBothShots);
}

// ---------------------------------------------------------------------------
// The watch.

TEST_F(GameWatchTest, GameStartedAndClosedBetweenTwoPollsGivesNoSweep) {
    game.write("shot0000.bmp", ScreenshotBmp(1, 2, 3));
    { GameWindow running; }
    Tick();
    EXPECT_FALSE(form->GameWasRunning);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp"}));
}

TEST_F(GameWatchTest, GameRunningOverManyPollsGivesNoSweepUntilItCloses) {
    game.write("shot0000.bmp", ScreenshotBmp(1, 2, 3));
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

TEST_F(GameWatchTest, GameClosedWhileTheTimerIsStoppedIsSweptAtTheFirstTickAfterARestart) {
    game.write("shot0000.bmp", ScreenshotBmp(1, 2, 3));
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
// The picture and the quality.

struct QualityCase {
    int position;
    // Entries 0, 1, 5, 6, 14, 15, 27, 28 of the zig-zag order: the first row
    // of the luminance table.
    std::vector<int> firstLuminanceRow;
};

class SweepQualityTest : public GameWatchTest, public testing::WithParamInterface<QualityCase> {};

TEST_P(SweepQualityTest, IsAHundredMinusTheTrackBarPosition) {
    form->TrackBarJpgCompression.SetPosition(GetParam().position);
    game.write("shot0000.bmp", ScreenshotBmp(90, 120, 150));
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

// let through there would open) starts no second sweep over the same list.
TEST_F(GameWatchTest, TickInsideTheSweepStartsNoOther) {
    for (const char* name : {"shot0000.bmp", "shot0001.bmp"}) game.write(name, ScreenshotBmp(1, 2, 3));
    bool ticked = false;
    DialogWatcher watcher;
    std::vector<ShellCall> shellCalls;
    {
        ShellCallRecorder shell([&] {
            if (!ticked) {
                ticked = true;
                Tick();
            }
            return std::string();
        });
        PlayAndQuit();
        shellCalls = shell.calls();
    }
    EXPECT_TRUE(ticked);
    EXPECT_EQ(shellCalls.size(), 2u) << "a second sweep ran inside the first";
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg", "shot2.jpg"}));
}

// Ticks go on inside the failure box's modal loop; the flag is already clear,
// so they start no second sweep over the same screenshot.
TEST_F(GameWatchTest, TickDuringTheFailureMessageStartsNoSweep) {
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
TEST_F(GameWatchTest, GamePlayedWhileTheFailureMessageIsOpenIsSweptThere) {
    game.write("shot0000.bmp", "this is no bitmap");
    DialogWatcher watcher({}, [&](const DialogRecord&) {
        game.write("shot0000.bmp", ScreenshotBmp(1, 2, 3));
        PlayAndQuit();
    });
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_FALSE(form->GameWasRunning);
    EXPECT_EQ(Tip(), "Quillmere");
}


// Wine's tray sends its clicks, so one can arrive inside the sweep's own
// Shell_NotifyIconA call: it does nothing there, the window stays hidden,
// the icon stays up and no menu opens.
bool menuOpenedInsideTheSweep = false;

// Runs in the modal loop of a menu that the click opened, and closes it, so
// that the test goes on to fail rather than wait for a user.
void CALLBACK CloseAnOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND menu = FindWindowA("#32768", nullptr);
    if (menu && IsWindowVisible(menu)) {
        menuOpenedInsideTheSweep = true;
        EndMenu();
    }
}

TEST_F(GameWatchTest, TrayClicksDuringTheSweepDoNothing) {
    for (UINT click : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        SCOPED_TRACE(click);
        game.write("shot0000.bmp", ScreenshotBmp(1, 2, 3));
        menuOpenedInsideTheSweep = false;
        bool clicked = false;
        DialogWatcher watcher;
        {
            ShellCallRecorder shell([&] {
                // Once: a click handled here would make tray calls of its own.
                if (!clicked) {
                    clicked = true;
                    UINT_PTR closer = SetTimer(nullptr, 0, 50, CloseAnOpenMenu);
                    SendMessageA(form->TrayIconData.hWnd, kTrayIconMessage, 1, click);
                    KillTimer(nullptr, closer);
                }
                return std::string();
            });
            PlayAndQuit();
        }
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(menuOpenedInsideTheSweep) << "the tray menu opened inside the sweep";
        EXPECT_FALSE(form->Visible());
        EXPECT_TRUE(WaitForTrayIconCount(1));
        EXPECT_EQ(Tip(), "Quillmere");
        EXPECT_FALSE(FileExists(game.file("shot0000.bmp")));
    }
// Outside a sweep the click works as ever.
    SendMessageA(form->TrayIconData.hWnd, kTrayIconMessage, 1, WM_LBUTTONDOWN);
    EXPECT_TRUE(form->Visible());
}

}  // namespace
