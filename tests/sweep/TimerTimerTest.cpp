// The game watch and sweep, driven the way the program meets them: a real
// window of the game's class comes and goes, the timer's WM_TIMER reaches the
// form's timer window, and the message boxes are answered by a watcher.

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DialogWatcher.h"
#include "tests/support/FormInProcess.h"
#include "tests/support/ImagingInMemory.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/TempDir.h"
#include "tests/support/ShellCallRecorder.h"
#include "tests/support/TrayProbe.h"
#include "tools/shots/Shots.h"
#include "ui/FrmQuillmere.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// "shot<first>" ... on, count of them, with the extension, sorted.
std::vector<std::string> ShotNamesFrom(int first, size_t count, const std::string& extension) {
    std::vector<std::string> names;
    for (size_t n = 0; n < count; ++n) names.push_back("shot" + std::to_string(first + n) + extension);
    std::sort(names.begin(), names.end());
    return names;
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
class GameRunTest : public SweepTest {
protected:
    void Arrange(SweepAction action, Screenshots shots, Folders folders) {
        if (shots == Screenshots::Two) {
            pictures = {Screenshot(200, 30, 30), Screenshot(30, 30, 200)};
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
struct SweepRunCase {
    const char* name;
    SweepAction action;
    Screenshots screenshots;
    Folders folders;
    const char* busyTip;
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

    ASSERT_EQ(shellCalls.size(), 2u);
    EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(shellCalls[0].icon, form->ImgIconConverting.IconHandle());
    EXPECT_EQ(shellCalls[0].tip, c.busyTip);
    EXPECT_EQ(shellCalls[0].note, std::to_string(screenshotsBefore));
    EXPECT_EQ(shellCalls[1].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(shellCalls[1].icon, form->imgIconEnabled.IconHandle());
    EXPECT_EQ(shellCalls[1].tip, "Quillmere");
    EXPECT_EQ(shellCalls[1].note, c.message ? std::to_string(screenshotsBefore) : "0");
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
     kConvertingTip, nullptr, nullptr, {"UnrealTournament.exe", "shot1.jpg", "shot2.jpg"}},
    {"ConvertAndMoveLeavesJpegsInTheTargetFolder", SweepAction::ConvertAndMove, Screenshots::Two, Folders::Valid,
     kConvertingTip, nullptr, nullptr, {"UnrealTournament.exe"}, {"shot1.jpg", "shot2.jpg"}},
    {"MoveLeavesTheBitmapsInTheTargetFolder", SweepAction::MoveUnconverted, Screenshots::Two, Folders::Valid,
     kMovingTip, nullptr, nullptr, {"UnrealTournament.exe"}, {"shot1.bmp", "shot2.bmp"}},
    {"ConvertInPlaceNeedsNoTargetFolder", SweepAction::ConvertInPlace, Screenshots::Two, Folders::TargetGone,
     kConvertingTip, nullptr, nullptr, {"UnrealTournament.exe", "shot1.jpg", "shot2.jpg"}},
    {"FailedConversionNamesTheScreenshot", SweepAction::ConvertInPlace, Screenshots::FolderOfAShotName,
     Folders::Valid, kConvertingTip,
     "1 screenshot could not be converted and stays where it is:\rshot0000.bmp (cannot be read)", kStayedCaption,
     {"UnrealTournament.exe", "shot0000.bmp"}},
    {"FailedMoveNamesTheScreenshot", SweepAction::MoveUnconverted, Screenshots::FolderOfAShotName, Folders::Valid,
     kMovingTip, "1 screenshot could not be moved and stays where it is:\rshot0000.bmp (cannot be read)",
     kStayedCaption, {"UnrealTournament.exe", "shot0000.bmp"}},
    {"FailedCopyGivesTheMoveMessage", SweepAction::MoveUnconverted, Screenshots::Two, Folders::TargetRefusesNewFiles,
     kMovingTip, kMoveMessage, "Warning", kBothShots},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, SweepRunTest, testing::ValuesIn(kSweepRuns), RowName<SweepRunCase>);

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

// Moving unconverted into the game folder itself, or into its Screenshots
// folder, would copy every screenshot there again under a new number at
// every sweep: the target folder is not valid then, however its text is
// spelt, and the warning says why. Converting into either stays allowed.
TEST_F(SweepTest, MoveIntoTheGameFolderItselfIsATargetFolderWarning) {
    const std::string picture = Screenshot(1, 2, 3);
    std::string upperCase = game.path();
    for (char& c : upperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string screenshots = game.subfolder("Screenshots");
    const std::pair<std::string, const char*> targets[] = {
        {game.path(), kTargetIsGameFolderMessage},
        {upperCase + "\\", kTargetIsGameFolderMessage},
        {game.path() + "/", kTargetIsGameFolderMessage},
        {game.path() + "\\..\\" + game.path().substr(game.path().rfind('\\') + 1), kTargetIsGameFolderMessage},
        {screenshots, kTargetIsScreenshotsFolderMessage},
        {upperCase + "/Screenshots/.", kTargetIsScreenshotsFolderMessage},
    };
    for (const auto& [spelling, message] : targets) {
        SCOPED_TRACE(spelling);
        game.write("shot0000.bmp", picture);
        SelectAction(SweepAction::MoveUnconverted);
        form->EditCopyScreenshotsFolder.SetText(spelling);
        form->Timer.SetEnabled(true);
        DialogWatcher watcher;
        PlayAndQuit();
        ASSERT_EQ(watcher.dialogs().size(), 1u);
        EXPECT_EQ(watcher.dialogs()[0].text, message);
        EXPECT_FALSE(form->Timer.Enabled());
        EXPECT_EQ(SortedNames(game.path()),
                  (std::vector<std::string>{"Screenshots", "UnrealTournament.exe", "shot0000.bmp"}));
        EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), picture);
        EXPECT_TRUE(SortedNames(screenshots).empty());
    }

    SelectAction(SweepAction::ConvertAndMove);
    form->EditCopyScreenshotsFolder.SetText(upperCase);
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"Screenshots", "UnrealTournament.exe", "shot1.jpg"}));

    game.write("shot0001.bmp", picture);
    form->EditCopyScreenshotsFolder.SetText(screenshots);
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(screenshots), std::vector<std::string>{"shot1.jpg"});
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

// A 24-bit bitmap written row by row, so that the test never holds the
// picture: bands of colour that change every 64 pixels.
void WriteLargeBitmap(const std::string& path, uint32_t width, uint32_t height) {
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> header(54);
    auto put32 = [&](size_t at, uint64_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54 + uint64_t{rowBytes} * height);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    header[26] = 1;
    header[28] = 24;
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), header.data(), 54, &written, nullptr));
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x >> 6);
            row[3 * x + 1] = static_cast<uint8_t>(y >> 6);
        }
        ASSERT_TRUE(WriteFile(file.get(), row.data(), rowBytes, &written, nullptr) && written == rowBytes);
    }
}

// 16384 x 16384 is one block of 768 MiB once decoded: more than a 32-bit
// process finds in one piece unless it is large-address-aware, as the tests
// are linked like the program. Under Wine a process that Wine itself starts
// (the program from a launcher, these tests) has about 597 MiB in one block
// without the flag.
TEST_F(SweepTest, ScreenshotOfSixteenThousandPixelsSquareConverts) {
    WriteLargeBitmap(game.file("shot0000.bmp"), 16384, 16384);
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    std::vector<JpegSegment> segments = ParseSegments(ReadBytes(game.file("shot1.jpg")));
    auto frame = std::find_if(segments.begin(), segments.end(), [](const JpegSegment& s) { return s.marker == 0xC0; });
    ASSERT_NE(frame, segments.end());
    ASSERT_GE(frame->body.size(), 5u);
    EXPECT_EQ(frame->body[1] << 8 | frame->body[2], 16384) << "height";
    EXPECT_EQ(frame->body[3] << 8 | frame->body[4], 16384) << "width";
}

TEST_F(SweepTest, ZeroLengthScreenshotGivesAZeroLengthJpegAndIsDeleted) {
    game.write("shot0000.bmp", "");
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_TRUE(watcher.dialogs().empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(ReadWholeFile(game.file("shot1.jpg")), "");
}

// A source that cannot be deleted once its output is complete (read-only, or
// held open by a viewer that shares reading only): the output goes again,
// the screenshot stays and the action's message tells of it. Run after run,
// it gains no second output.
struct UndeletableCase {
    const char* name;
    SweepAction action;
    bool readOnly;  // else held open by a viewer
};

class UndeletableScreenshotTest : public SweepTest, public testing::WithParamInterface<UndeletableCase> {};

TEST_P(UndeletableScreenshotTest, GetsNoOutputAndTheMessageAtEveryRun) {
    const UndeletableCase& c = GetParam();
    SelectAction(c.action);
    const std::string picture = Screenshot(1, 2, 3), other = Screenshot(200, 2, 3);
    game.write("shot0000.bmp", picture);
    game.write("shot0001.bmp", other);
    ScopedHandle viewer;
    if (c.readOnly) {
        SetFileAttributesA(game.file("shot0000.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
    } else {
        viewer.reset(CreateFileA(game.file("shot0000.bmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(viewer);
    }
    const std::string outputFolder = c.action == SweepAction::ConvertInPlace ? game.path() : target.path();
    const std::string done = c.action == SweepAction::MoveUnconverted ? "shot1.bmp" : "shot1.jpg";
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        DialogWatcher watcher;
        PlayAndQuit();
        ASSERT_EQ(watcher.dialogs().size(), 1u);
        // The other screenshot is handled at the first run.
        const std::string verb = c.action == SweepAction::MoveUnconverted ? "moved" : "converted";
        EXPECT_EQ(watcher.dialogs()[0].caption, kStayedCaption);
        EXPECT_EQ(watcher.dialogs()[0].text, "1 screenshot could not be " + verb + " and stays where it is:\r"
                                             "shot0000.bmp (read-only or open in a viewer)" +
                                                 (run == 0 ? "\rThe other one was " + verb + "." : ""));
        EXPECT_EQ(Tip(), "Quillmere");
        EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), picture);
        EXPECT_FALSE(FileExists(game.file("shot0001.bmp")));
        std::vector<std::string> outputs = SortedNames(outputFolder);
        outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                     [](const std::string& name) { return name.find(".bmp") == std::string::npos &&
                                                                          name.find(".jpg") == std::string::npos; }),
                      outputs.end());
        if (c.action == SweepAction::ConvertInPlace) {
            EXPECT_EQ(outputs, (std::vector<std::string>{"shot0000.bmp", done}));
        } else {
            EXPECT_EQ(outputs, std::vector<std::string>{done});
        }
    }
    if (c.action == SweepAction::MoveUnconverted) {
        EXPECT_EQ(ReadWholeFile(target.file(done)), other);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, UndeletableScreenshotTest,
                         testing::Values(UndeletableCase{"ReadOnlyConvertInPlace", SweepAction::ConvertInPlace, true},
                                         UndeletableCase{"ReadOnlyConvertAndMove", SweepAction::ConvertAndMove, true},
                                         UndeletableCase{"ReadOnlyMove", SweepAction::MoveUnconverted, true},
                                         UndeletableCase{"ViewerConvertInPlace", SweepAction::ConvertInPlace, false},
                                         UndeletableCase{"ViewerMove", SweepAction::MoveUnconverted, false}),
                         [](const testing::TestParamInfo<UndeletableCase>& info) { return info.param.name; });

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

// The same run under each action that sweeps.
class SweepByActionTest : public SweepTest, public testing::WithParamInterface<SweepAction> {};

// The second screenshot in search order is held open for writing by another
// program: it stays as it is, the sweep goes on with the third, and the
// message comes once, after the sweep.
TEST_P(SweepByActionTest, FailingScreenshotStaysAndTheSweepGoesOn) {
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

    std::optional<BoxMoment> moment;
    DialogWatcher watcher({}, [&](const DialogRecord&) { moment = Moment(); });
    {
        ScopedHandle lock = LockFile(game.file(order[1]));
        ASSERT_TRUE(lock);
        PlayAndQuit();
        // The sweep went on past the one that failed.
        ASSERT_TRUE(moment);
        EXPECT_FALSE(FileExists(game.file(order[2])));
    }

    ASSERT_EQ(watcher.dialogs().size(), 1u);
    const std::string verb = GetParam() == SweepAction::MoveUnconverted ? "moved" : "converted";
    EXPECT_EQ(watcher.dialogs()[0].caption, kStayedCaption);
    EXPECT_EQ(watcher.dialogs()[0].text, "1 screenshot could not be " + verb + " and stays where it is:\r" + order[1] +
                                             " (still open in another program)\rThe other 2 were " + verb + ".");
    EXPECT_EQ(moment->tip, "Quillmere");
    EXPECT_FALSE(moment->gameWasRunning);
    EXPECT_EQ(Tip(), "Quillmere");
    EXPECT_TRUE(form->Timer.Enabled());
    EXPECT_FALSE(form->GameWasRunning);

    EXPECT_FALSE(FileExists(game.file(order[0])));
    EXPECT_EQ(ReadWholeFile(game.file(order[1])), pictures[indexOf(order[1])]);
    for (int n : {1, 2}) {
        std::string done = outputFolder + "\\shot" + std::to_string(n) + extension;
        int index = indexOf(order[n == 1 ? 0 : 2]);
        if (GetParam() == SweepAction::MoveUnconverted) {
            EXPECT_EQ(ReadWholeFile(done), pictures[index]);
        } else {
            EXPECT_TRUE(NearlyEqual(MiddleColour(done), colours[index]));
        }
    }
    EXPECT_FALSE(FileExists(outputFolder + "\\shot3" + extension));
}

INSTANTIATE_TEST_SUITE_P(Actions, SweepByActionTest,
                         testing::Values(SweepAction::ConvertInPlace, SweepAction::ConvertAndMove, SweepAction::MoveUnconverted),
                         ActionName);

TEST_F(SweepTest, CorruptScreenshotStaysAndIsNamedInTheMessage) {
    game.write("shot0000.bmp", "this is no bitmap");
    DialogWatcher watcher;
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(watcher.dialogs()[0].caption, kStayedCaption);
    EXPECT_EQ(watcher.dialogs()[0].text,
              "1 screenshot could not be converted and stays where it is:\rshot0000.bmp (not a bitmap or PNG)");
    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), "this is no bitmap");
}

// The box names a screenshot that stays by its own characters, also those
// outside the code page: the best-fit "Alpha.png" would be the file beside
// it, which was converted.
TEST_F(SweepTest, ScreenshotThatStaysIsNamedByItsOwnCharacters) {
    const std::string screenshots = game.subfolder("Screenshots");
    WriteWholeFile(game.file(L"Screenshots\\Ālpha.png"), "this is no PNG");
    WriteWholeFile(screenshots + "\\Alpha.png", shots::PngFile(shots::MakeShot(32, 16, 1)));
    DialogWatcher watcher;
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(watcher.dialogs()[0].text,
              "1 screenshot could not be converted and stays where it is:\rScreenshots\\Ālpha.png (not a bitmap or "
              "PNG)\rThe other one was converted.");
    EXPECT_EQ(ReadWholeFile(game.file(L"Screenshots\\Ālpha.png")), "this is no PNG");
    EXPECT_EQ(SortedNames(WideFromAnsi(screenshots)), (std::vector<std::wstring>{L"shot1.jpg", L"Ālpha.png"}));
}

// A screenshot stayed, then the output side failed and stopped the sweep:
// one message says both, under the action's warning.
TEST_F(SweepTest, OutputFailureAfterAStayedScreenshotSaysBothInOneMessage) {
    SelectAction(SweepAction::ConvertAndMove);
    form->EditCopyScreenshotsFolder.SetText("Z:\\proc");  // takes no new file, even from root
    game.write("shot0000.bmp", "this is no bitmap");
    const std::string picture = Screenshot(1, 2, 3);
    game.write("shot0001.bmp", picture);
    ASSERT_EQ(SearchOrder(game.path()), (std::vector<std::string>{"shot0000.bmp", "shot0001.bmp"}));

    DialogWatcher watcher;
    PlayAndQuit();
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(watcher.dialogs()[0].caption, "Warning");
    EXPECT_EQ(watcher.dialogs()[0].text,
              std::string(kConversionMessage) +
                  "\rBefore that, 1 screenshot could not be converted and stays where it is:\r"
                  "shot0000.bmp (not a bitmap or PNG)");
    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), "this is no bitmap");
    EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), picture);
}

// The patched game's PNGs come after the bitmaps in the same sweep: one
// busy period of the tray for both, one number sequence in the target.
TEST_F(SweepTest, BitmapsAndPngsAreOneSweep) {
    SelectAction(SweepAction::ConvertAndMove);
    game.write("shot0000.bmp", Screenshot(200, 0, 0));
    const std::string screenshots = game.subfolder("Screenshots");
    WriteWholeFile(screenshots + "\\Shot0000.png", shots::PngFile(shots::MakeShot(32, 16, 1)));
    auto left = [&] {
        return std::to_string(SearchOrder(game.path()).size() + SortedNames(screenshots, "*.png").size());
    };
    DialogWatcher watcher;
    std::vector<ShellCall> shellCalls;
    {
        ShellCallRecorder shell(left);
        PlayAndQuit();
        shellCalls = shell.calls();
    }
    EXPECT_TRUE(watcher.dialogs().empty());
    ASSERT_EQ(shellCalls.size(), 2u);
    EXPECT_EQ(shellCalls[0].tip, kConvertingTip);
    EXPECT_EQ(shellCalls[0].note, "2");
    EXPECT_EQ(shellCalls[1].tip, "Quillmere");
    EXPECT_EQ(shellCalls[1].note, "0");
    EXPECT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.jpg", "shot2.jpg"}));
    EXPECT_TRUE(NearlyEqual(MiddleColour(target.file("shot1.jpg")), {200, 0, 0}));
    EXPECT_EQ(DecodeJpeg(ReadBytes(target.file("shot2.jpg"))).width, 32u);
}

// A killed copy's complete leftovers are looked for in every folder the
// program writes to, whatever the action is now: the game folder, its
// Screenshots folder and the target folder each give theirs a shot name.
TEST_F(SweepTest, LeftoversOfEveryFolderAreRecoveredWhateverTheAction) {
    const std::string jpeg = ToString(EncodeJpeg(MakeBitmap(8, 8, [](uint32_t, uint32_t) { return Rgb{9, 9, 9}; }), 75));
    const std::string bitmap = Screenshot(1, 2, 3);
    const std::string screenshots = game.subfolder("Screenshots");
    SelectAction(SweepAction::MoveUnconverted);
    game.write("~quill00000001.tmp", jpeg);
    WriteWholeFile(screenshots + "\\~quill00000002.tmp", bitmap);
    DialogWatcher watcher;
    PlayAndQuit();
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"Screenshots", "UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(ReadWholeFile(game.file("shot1.jpg")), jpeg);
    EXPECT_EQ(SortedNames(screenshots), std::vector<std::string>{"shot1.bmp"});
    EXPECT_EQ(ReadWholeFile(screenshots + "\\shot1.bmp"), bitmap);

    SelectAction(SweepAction::ConvertInPlace);
    target.write("~quill00000003.tmp", bitmap);
    PlayAndQuit();
    EXPECT_EQ(SortedNames(target.path()), std::vector<std::string>{"shot1.bmp"});
    EXPECT_EQ(ReadWholeFile(target.file("shot1.bmp")), bitmap);
    EXPECT_TRUE(watcher.dialogs().empty());
}

// A tick that reaches the timer inside the sweep (from a box that a message
// let through there would open) starts no second sweep over the same list.
TEST_F(SweepTest, TickInsideTheSweepStartsNoOther) {
    for (const char* name : {"shot0000.bmp", "shot0001.bmp"}) game.write(name, Screenshot(1, 2, 3));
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


// ---------------------------------------------------------------------------
// The edges of a real desktop.

// The search for shot*.bmp also matches through 8.3 short names
// (shot0005.bmp_old is SHOT00~1.BMP): only long names that start with "shot"
// and end with ".bmp", in any case, are screenshots.
TEST_P(SweepByActionTest, OnlyLongShotNamesAreScreenshots) {
    SelectAction(GetParam());
    const std::vector<std::string> screenshots = {"shot0001.BMP", "SHOT0002.bmp", "shot0003.bmp.bmp", "shotgun.bmp",
                                                  "shot 7.bmp"};
    const std::vector<std::string> others = {"shot0004.bmpx", "shot0005.bmp_old", "shot0006.bmp~", "shots.bmp1"};
    for (const std::string& name : screenshots) game.write(name, Screenshot(10, 20, 30));
    for (const std::string& name : others) game.write(name, "the player's own " + name);
    ASSERT_GT(SearchOrder(game.path()).size(), screenshots.size()) << "the search no longer matches short names";

    DialogWatcher watcher;
    PlayAndQuit();

    EXPECT_TRUE(watcher.dialogs().empty());
    for (const std::string& name : others) EXPECT_EQ(ReadWholeFile(game.file(name)), "the player's own " + name);
    for (const std::string& name : screenshots) EXPECT_FALSE(FileExists(game.file(name))) << name;
    const bool moving = GetParam() == SweepAction::MoveUnconverted;
    std::vector<std::string> outputs = ShotNamesFrom(1, screenshots.size(), moving ? ".bmp" : ".jpg");
    if (GetParam() == SweepAction::ConvertInPlace) {
        outputs.insert(outputs.end(), others.begin(), others.end());
        outputs.push_back("UnrealTournament.exe");
        std::sort(outputs.begin(), outputs.end());
        EXPECT_EQ(SortedNames(game.path()), outputs);
    } else {
        EXPECT_EQ(SortedNames(target.path()), outputs);
    }
}

// Entries that fail on their own source, listed before and between good
// screenshots: a folder of a shot name, a file that is no bitmap, and a
// bitmap too wide for JPEG (which the move copies like any file). Each stays
// as it is, every good one is handled, the message comes once, and a later
// run adds no file for them.
TEST_P(SweepByActionTest, BadEntriesStayAndTheGoodOnesAreHandled) {
    SelectAction(GetParam());
    const bool moving = GetParam() == SweepAction::MoveUnconverted;
    game.subfolder("shot0000.bmp");
    const std::string notABitmap = "this is no bitmap";
    const std::string tooWide = ToString(BuildBmp24(MakeBitmap(65501, 1, [](uint32_t, uint32_t) { return Rgb{}; })));
    game.write("shot0001.bmp", notABitmap);
    game.write("shot0003.bmp", tooWide);
    for (const char* name : {"shot0002.bmp", "shot0004.bmp", "shot0005.bmp"}) game.write(name, Screenshot(9, 9, 9));
    const std::string outputFolder = GetParam() == SweepAction::ConvertInPlace ? game.path() : target.path();
    const int good = moving ? 5 : 3;
    // Named in the order the sweep met them, each with its cause; the move
    // copies the two files as they are.
    std::string stayedMessage = moving ? "1 screenshot could not be moved and stays where it is:"
                                       : "3 screenshots could not be converted and stay where they are:";
    for (const std::string& name : SearchOrder(game.path())) {
        if (name == "shot0000.bmp") stayedMessage += "\rshot0000.bmp (cannot be read)";
        if (name == "shot0001.bmp" && !moving) stayedMessage += "\rshot0001.bmp (not a bitmap or PNG)";
        if (name == "shot0003.bmp" && !moving) stayedMessage += "\rshot0003.bmp (too large for JPEG)";
    }
    const std::string othersHandled =
        "\rThe other " + std::to_string(good) + (moving ? " were moved." : " were converted.");

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        DialogWatcher watcher;
        PlayAndQuit();
        ASSERT_EQ(watcher.dialogs().size(), 1u);
        EXPECT_EQ(watcher.dialogs()[0].caption, kStayedCaption);
        // The good ones are handled at the first run.
        EXPECT_EQ(watcher.dialogs()[0].text, stayedMessage + (run == 0 ? othersHandled : ""));
        EXPECT_EQ(Tip(), "Quillmere");
        EXPECT_TRUE(form->Timer.Enabled());

        EXPECT_EQ(GetFileAttributesA(game.file("shot0000.bmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
        std::vector<std::string> expected = {"UnrealTournament.exe", "shot0000.bmp"};
        if (!moving) {
            EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), notABitmap);
            EXPECT_EQ(ReadWholeFile(game.file("shot0003.bmp")), tooWide);
            expected.insert(expected.end(), {"shot0001.bmp", "shot0003.bmp"});
        }
        std::vector<std::string> outputs = ShotNamesFrom(1, good, moving ? ".bmp" : ".jpg");
        if (GetParam() == SweepAction::ConvertInPlace) {
            expected.insert(expected.end(), outputs.begin(), outputs.end());
        } else {
            EXPECT_EQ(SortedNames(target.path()), outputs);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedNames(game.path()), expected);
        for (const std::string& name : outputs) EXPECT_GT(ReadWholeFile(outputFolder + "\\" + name).size(), 0u);
    }
}

// What a copy killed mid-sweep left: temporaries of the program's own
// pattern in the output folder go when the next sweep starts, also when it
// finds no screenshot; names that only look alike stay.
TEST_P(SweepByActionTest, TemporariesOfAKilledCopyGoAtTheNextSweep) {
    SelectAction(GetParam());
    TempDir& outputFolder = GetParam() == SweepAction::ConvertInPlace ? game : target;
    const std::vector<std::string> leftOvers = {"~quill00000000.tmp", "~quill0000002A.tmp"};
    const std::vector<std::string> lookAlikes = {"~quill0000002b.tmp", "~QUILL00000001.TMP", "~quill000000000.tmp", "~quill0000000.tmp",
                                                 "~quillABCDEFGH.tmp", "x~quill00000000.tmp", "~quill00000000.tmp~"};
    for (const std::string& name : leftOvers) outputFolder.write(name, "cut short");
    SetFileAttributesA(outputFolder.file(leftOvers[1]).c_str(), FILE_ATTRIBUTE_READONLY);
    for (const std::string& name : lookAlikes) outputFolder.write(name, "the player's " + name);
    outputFolder.subfolder("~quill0000000B.tmp");

    DialogWatcher watcher;
    PlayAndQuit();

    EXPECT_TRUE(watcher.dialogs().empty());
    for (const std::string& name : leftOvers) EXPECT_FALSE(FileExists(outputFolder.file(name))) << name;
    for (const std::string& name : lookAlikes) EXPECT_EQ(ReadWholeFile(outputFolder.file(name)), "the player's " + name);
    EXPECT_TRUE(GetFileAttributesA(outputFolder.file("~quill0000000B.tmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// The copy succeeds past MAX_PATH but the calls that flush, rename and delete
// refuse such paths: an output folder with no room for the longest shot name
// (shot2147483647.jpg) within 259 characters is not valid, with its folder's
// warning before anything is written.
struct LongFolderCase {
    const char* name;
    SweepAction action;
    bool longGameFolder;
    size_t length;
    const char* message;  // null: the sweep runs
};

class LongFolderTest : public SweepTest, public testing::WithParamInterface<LongFolderCase> {};

TEST_P(LongFolderTest, HasRoomForTheLongestShotNameOrIsNotValid) {
    const LongFolderCase& c = GetParam();
    SelectAction(c.action);
    TempDir base;
    const std::string folder = FolderOfLength(base, c.length);
    ASSERT_EQ(folder.size(), c.length);
    ASSERT_EQ(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    std::string gameFolder = game.path();
    if (c.longGameFolder) {
        gameFolder = folder;
        WriteWholeFile(gameFolder + "\\UnrealTournament.exe", "MZ");
        form->EditUtSystemFolder.SetText(gameFolder);
    } else {
        form->EditCopyScreenshotsFolder.SetText(folder);
    }
    const std::string picture = Screenshot(1, 2, 3);
    WriteWholeFile(gameFolder + "\\shot0000.bmp", picture);

    DialogWatcher watcher;
    PlayAndQuit();

    if (c.message) {
        ASSERT_EQ(watcher.dialogs().size(), 1u);
        EXPECT_EQ(watcher.dialogs()[0].text, c.message);
        EXPECT_EQ(ReadWholeFile(gameFolder + "\\shot0000.bmp"), picture);
        EXPECT_EQ(SortedNames(folder), c.longGameFolder ? (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp"})
                                                    : std::vector<std::string>{});
    } else {
        EXPECT_TRUE(watcher.dialogs().empty());
        EXPECT_FALSE(FileExists(gameFolder + "\\shot0000.bmp"));
    }
}

// MAX_PATH less the terminator, less "\shot2147483647.jpg".
constexpr size_t kLongestFolder = 259 - 19;

INSTANTIATE_TEST_SUITE_P(
    Folders, LongFolderTest,
    testing::Values(
        LongFolderCase{"MoveTargetJustFits", SweepAction::MoveUnconverted, false, kLongestFolder, nullptr},
        LongFolderCase{"MoveTargetTooLong", SweepAction::MoveUnconverted, false, kLongestFolder + 1,
                       kTargetFolderTooLongMessage},
        LongFolderCase{"ConvertAndMoveTargetTooLong", SweepAction::ConvertAndMove, false, kLongestFolder + 1,
                       kTargetFolderTooLongMessage},
        // The game's own check file, "\\UnrealTournament.exe", is longer
        // than the longest shot name: its check ends a game folder sooner
        // (Wine's FindFirstFileA takes 260 characters, one more than the rest).
        LongFolderCase{"ConvertInPlaceGameFolderJustFits", SweepAction::ConvertInPlace, true, kLongestFolder - 1,
                       nullptr},
        LongFolderCase{"ConvertInPlaceGameFolderTooLong", SweepAction::ConvertInPlace, true, kLongestFolder,
                       kGameFolderTooLongMessage},
        LongFolderCase{"MoveFromTheLongestGameFolder", SweepAction::MoveUnconverted, true, kLongestFolder - 1,
                       nullptr}),
    [](const testing::TestParamInfo<LongFolderCase>& info) { return info.param.name; });

// The lock's name is taken by an object this copy may not open (a copy of
// another user, or an elevated one): this copy counts it as held and does
// not sweep until it can take the lock.
TEST_F(SweepTest, LockThatCannotBeOpenedCountsAsHeldByAnotherCopy) {
    const std::string picture = Screenshot(1, 2, 3);
    game.write("shot0000.bmp", picture);
    {
        PSECURITY_DESCRIPTOR denyEveryone = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;GA;;;WD)", SDDL_REVISION_1,
                                                                         &denyEveryone, nullptr));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, denyEveryone, FALSE};
        ScopedHandle otherUsersLock(CreateMutexA(&attributes, TRUE, "Local\\Quillmere.Sweep"));
        LocalFree(denyEveryone);
        ASSERT_TRUE(otherUsersLock);
        ASSERT_EQ(CreateMutexA(nullptr, FALSE, "Local\\Quillmere.Sweep"), nullptr);
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

        DialogWatcher watcher;
        PlayAndQuit();
        EXPECT_TRUE(watcher.dialogs().empty());
        EXPECT_TRUE(form->GameWasRunning) << "the sweep is still owed";
        EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp"}));
        EXPECT_EQ(Tip(), kUntouchedTip);
    }
    Tick();
    EXPECT_FALSE(form->GameWasRunning);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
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

TEST_F(SweepTest, TrayClicksDuringTheSweepDoNothing) {
    for (UINT click : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        SCOPED_TRACE(click);
        game.write("shot0000.bmp", Screenshot(1, 2, 3));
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
