/*
 * Drives the program's real window through start and exit, then checks what the exit leaves in the
 * settings file. A typical test seeds the file, calls StartProgram, changes controls through the
 * global FrmQuillmere, calls ExitProgram, and compares the whole file text or single stored
 * values. The parameterised suites cover the text of the timer box, the folder checks behind the
 * start-minimized flag, and a save that fails part-way. Controls must be set between the two
 * calls, and the result read only after the exit, because that is when the save happens.
 */
#include "tests/settings/SettingsFixture.h"

#include "tests/support/FormInProcess.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/ScopedTestWin.h"

#include <windows.h>
#include <commctrl.h>

namespace {

using SaveSettingsTest = SettingsTest;

// Puts the two folder keys first, in the order a save adds them to a new file. The caller's rest
// must bring the other eight lines, each with its own CRLF, because the result is compared byte
// for byte.
std::string TenKeys(const std::string& gameFolder, const std::string& targetFolder, const std::string& rest) {
    return "[Settings]\r\nUT System Folder=" + gameFolder + "\r\nScreenshot Folder=" + targetFolder + "\r\n" + rest;
}

TEST_F(SaveSettingsTest, AFirstRunWithoutAFileCreatesItWithAllTenKeys) {
    StartProgram();
    // ExitProgram returns the dialogs met while shutting down, so an empty list means the save
    // raised no error box.
    EXPECT_TRUE(ExitProgram().empty());
    EXPECT_EQ(SettingsFileText(),
              TenKeys("", "",
                      "Timer=250\r\nCompression=25\r\nMinimized=0\r\nConvert=0\r\nConvertmove=0\r\nmove=0\r\n"
                      "disable=1\r\nfirstrun=0\r\n"));
}

TEST_F(SaveSettingsTest, EveryKeyIsWrittenFromItsControl) {
    TempDir game;
    // An empty file of this name is enough to make the folder count as the game's. Without it the
    // exit would store Minimized=0, as the ConvertMoveInvalidGame case below shows for the same
    // action.
    game.write("UnrealTournament.exe", "");
    TempDir shots;
    WriteSettingsFile("[Settings]\r\nfirstrun=0\r\n");
    StartProgram();
    FrmQuillmere->EditUtSystemFolder.SetText(game.path());
    FrmQuillmere->EditCopyScreenshotsFolder.SetText(shots.path());
    FrmQuillmere->SpinEditTimerInterVal.SetValue(1000);
    FrmQuillmere->TrackBarJpgCompression.SetPosition(40);
    FrmQuillmere->ChkBoxStartupMinimized.SetChecked(true);
    FrmQuillmere->RadButCopyConvertSreenshots.SetChecked(true);
    EXPECT_TRUE(ExitProgram().empty());
    // The seeded firstrun line keeps its place at the top; the nine keys that were missing follow
    // it in the order they are saved. The chosen radio button gives Convertmove=1 and the other
    // three action keys 0.
    EXPECT_EQ(SettingsFileText(),
              "[Settings]\r\nfirstrun=0\r\nUT System Folder=" + game.path() + "\r\nScreenshot Folder=" + shots.path() +
                  "\r\nTimer=1000\r\nCompression=40\r\nMinimized=1\r\nConvert=0\r\nConvertmove=1\r\nmove=0\r\n"
                  "disable=0\r\n");
}

TEST_F(SaveSettingsTest, OtherSectionsAndUnknownKeysStayAndKnownKeysAreReplacedInPlace) {
    // The section name, TIMER and compression differ in case from the names used elsewhere, so
    // this also checks that matching ignores case. A case-sensitive save would add second copies
    // of them.
    WriteSettingsFile(
        "; kept by hand\r\n[Before]\r\na=1\r\n[settings]\r\nTIMER=300\r\nExtra=keep me\r\ncompression=40\r\n"
        "firstrun=0\r\n[After]\r\nb=2\r\n");
    StartProgram();
    EXPECT_TRUE(ExitProgram().empty());
    // The seven missing keys go to the end of their own section, ahead of [After], and not to the
    // end of the file.
    EXPECT_EQ(SettingsFileText(),
              "; kept by hand\r\n[Before]\r\na=1\r\n[settings]\r\nTIMER=300\r\nExtra=keep me\r\ncompression=40\r\n"
              "firstrun=0\r\nUT System Folder=\r\nScreenshot Folder=\r\nMinimized=0\r\nConvert=0\r\nConvertmove=0\r\n"
              "move=0\r\ndisable=1\r\n[After]\r\nb=2\r\n");
}

TEST_F(SaveSettingsTest, NoSelectedActionStaysSoThroughRuns) {
    WriteSettingsFile("[Settings]\r\nConvert=0\r\nConvertmove=0\r\nmove=0\r\ndisable=0\r\nfirstrun=0\r\n");
    // The second run loads what the first one saved, so a default action slipping in at either the
    // load or the save would be caught.
    for (int run = 0; run < 2; ++run) {
        // The second round comes after a Terminate, so the application is initialised again before
        // its window is created.
        Application->Initialize();
        StartProgram();
        EXPECT_EQ(ActionOf(*FrmQuillmere), SelectedAction::None) << "run " << run;
        ExitProgram();
        for (const char* key : {"Convert", "Convertmove", "move", "disable"})
            EXPECT_EQ(StoredValue(key), "0") << key << ", run " << run;
    }
}

// The settings are the exe's, wherever the program was started from.
TEST_F(SaveSettingsTest, TheCurrentFolderPlaysNoPart) {
    TempDir elsewhere;
    const std::string strayFile = "[Settings]\r\nTimer=300\r\nfirstrun=0\r\n";
    // The stray file has the same name but a timer of 300. Seeing 250 in the window proves it was
    // not read, and its unchanged text at the end proves it was not written.
    elsewhere.write("quillmere.ini", strayFile);
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(elsewhere.path().c_str());

    StartProgram();
    EXPECT_EQ(FrmQuillmere->SpinEditTimerInterVal.Text(), "250");
    ExitProgram();
    // The current folder belongs to the whole process, so later tests would inherit it. Windows
    // also refuses to remove a folder that is some process's current one, and this one is
    // temporary.
    SetCurrentDirectoryA(previous);

    EXPECT_EQ(ReadWholeFile(elsewhere.file("quillmere.ini")), strayFile);
    EXPECT_EQ(StoredValue("Timer"), "250");
}

struct TimerTextCase {
    const char* text;
    const char* stored;
};

class TimerWriteTest : public SettingsTest, public testing::WithParamInterface<TimerTextCase> {};

// A number typed but not yet brought into range is stored as typed; the next
// load clamps it.
TEST_P(TimerWriteTest, TheSpinEditIsStoredAsItReads) {
    WriteSettingsFile("[Settings]\r\nfirstrun=0\r\n");
    StartProgram();
    // SetText can leave things in the box that are no number at all, such as "abc", which SetValue
    // could not.
    FrmQuillmere->SpinEditTimerInterVal.SetText(GetParam().text);
    ExitProgram();
    EXPECT_EQ(StoredValue("Timer"), GetParam().stored);
}

// Text that is not a whole number, the empty text included, is stored as 1. A leading $ marks
// hexadecimal, so $10 becomes 1 * 16 + 0 = 16. A plus sign is dropped, and 0 and -5 go through
// unclamped.
INSTANTIATE_TEST_SUITE_P(Texts, TimerWriteTest,
                         testing::Values(TimerTextCase{"12.5", "1"}, TimerTextCase{"", "1"},
                                         TimerTextCase{"abc", "1"}, TimerTextCase{"x10", "1"},
                                         TimerTextCase{"0", "0"}, TimerTextCase{"-5", "-5"},
                                         TimerTextCase{"+7", "7"}, TimerTextCase{"$10", "16"}));

// ScreenshotsFolder: for the target, the game folder's Screenshots folder.
enum class Folder { Valid, Invalid, ScreenshotsFolder };

// One exit: the action, the state of both folders, and the Minimized value expected as text. The
// name becomes part of the test's name, so googletest needs it to be unique and made of letters,
// digits or underscores.
struct ExitCase {
    const char* name;
    SweepAction action;
    Folder game;
    Folder target;
    const char* storedMinimized;
};

class ExitValidationTest : public SettingsTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitValidationTest, StartMinimizedStaysOnlyWhenTheActionsFoldersAreValid) {
    TempDir game;
    TempDir target;
    // The two invalid states differ: an invalid game folder exists but lacks the exe, while an
    // invalid target is a path to a folder that does not exist.
    if (GetParam().game == Folder::Valid) game.write("UnrealTournament.exe", "");
    std::string targetFolder = GetParam().target == Folder::Valid     ? target.path()
                               : GetParam().target == Folder::Invalid ? target.file("missing")
                                                                      : game.subfolder("Screenshots");
    WriteSettingsFile("[Settings]\r\nfirstrun=0\r\n");
    StartProgram();
    FrmQuillmere->EditUtSystemFolder.SetText(game.path());
    FrmQuillmere->EditCopyScreenshotsFolder.SetText(targetFolder);
    // The box is ticked in every case, so a stored 0 can only come from the check at exit.
    FrmQuillmere->ChkBoxStartupMinimized.SetChecked(true);
    ChooseAction(*FrmQuillmere, GetParam().action);
    // Stops here if the buttons do not give the action back, since the stored value would then be
    // judged by another action's rule.
    ASSERT_EQ(FrmQuillmere->ChosenAction(), GetParam().action);
    ExitProgram();
    EXPECT_EQ(StoredValue("Minimized"), GetParam().storedMinimized);
}

// ConvertInPlace needs only a valid game folder, ConvertAndMove and MoveUnconverted need both
// folders, and DoNothing and NoneChosen need neither. Moving into the game's own Screenshots
// folder is refused when files stay unconverted but accepted when they are converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitValidationTest,
    testing::Values(
        ExitCase{"ConvertInvalidGame", SweepAction::ConvertInPlace, Folder::Invalid, Folder::Valid, "0"},
        ExitCase{"ConvertMissingTargetIsNotLookedAt", SweepAction::ConvertInPlace, Folder::Valid, Folder::Invalid, "1"},
        ExitCase{"ConvertMoveMissingTarget", SweepAction::ConvertAndMove, Folder::Valid, Folder::Invalid, "0"},
        ExitCase{"ConvertMoveInvalidGame", SweepAction::ConvertAndMove, Folder::Invalid, Folder::Valid, "0"},
        ExitCase{"ConvertMoveBothValid", SweepAction::ConvertAndMove, Folder::Valid, Folder::Valid, "1"},
        ExitCase{"MoveMissingTarget", SweepAction::MoveUnconverted, Folder::Valid, Folder::Invalid, "0"},
        ExitCase{"MoveBothValid", SweepAction::MoveUnconverted, Folder::Valid, Folder::Valid, "1"},
        ExitCase{"MoveIntoTheScreenshotsFolder", SweepAction::MoveUnconverted, Folder::Valid, Folder::ScreenshotsFolder,
                 "0"},
        ExitCase{"ConvertMoveIntoTheScreenshotsFolder", SweepAction::ConvertAndMove, Folder::Valid,
                 Folder::ScreenshotsFolder, "1"},
        ExitCase{"DisabledBothInvalid", SweepAction::DoNothing, Folder::Invalid, Folder::Invalid, "1"},
        ExitCase{"NoActionBothInvalid", SweepAction::NoneChosen, Folder::Invalid, Folder::Invalid, "1"}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// The file becomes unwritable at one key of the save: from the start, or just
// as the save reads the track bar for "Compression" (the fourth key), as when
// another program opens the file at that moment.
enum class LockedFrom { TheStart, Compression };

struct PartWayCase {
    const char* name;
    LockedFrom lockedFrom;
    const char* after;  // the file after the exit
};

// Every value the test changes differs from the one here, for example Timer 300 against 1000 and
// Compression 40 against 60, so the file after the exit shows key by key how far the save got.
const char kBeforeSave[] =
    "[Settings]\r\nUT System Folder=C:\\old-game\r\nScreenshot Folder=C:\\old-shots\r\nTimer=300\r\n"
    "Compression=40\r\nMinimized=0\r\nConvert=0\r\nConvertmove=0\r\nmove=0\r\ndisable=1\r\nfirstrun=0\r\n";

class PartWaySaveTest : public SettingsTest, public testing::WithParamInterface<PartWayCase> {
protected:
    // Run as root, Wine writes through the read-only attribute. A handle that
    // refuses to share writing makes the write fail as it does for a user.
    static void Lock() {
        // The track bar may be read more than once during the exit; the first lock is kept.
        if (lock) return;
        SetFileAttributesA(SettingsFilePath().c_str(), FILE_ATTRIBUTE_READONLY);
        // Reading stays possible for others, and OPEN_EXISTING means a missing file is not
        // created. The lock holds until the handle is closed.
        lock.reset(CreateFileA(SettingsFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    // A WH_CALLWNDPROC hook runs before the window gets the sent message. The save has to read the
    // position before it can write Compression, so the lock falls after the Timer write and before
    // that one. The message is looked into only once code is known to be HC_ACTION.
    static LRESULT CALLBACK LockWhenTheTrackBarIsRead(int code, WPARAM wParam, LPARAM lParam) {
        auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == trackBar && message->message == TBM_GETPOS) Lock();
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // Static because a hook procedure is a plain function with no object to reach. Both outlive a
    // single test, so each test sets trackBar anew and must let go of the lock.
    static ScopedHandle lock;
    static HWND trackBar;
};

ScopedHandle PartWaySaveTest::lock;
HWND PartWaySaveTest::trackBar = nullptr;

TEST_P(PartWaySaveTest, KeysBeforeTheFailingOneAreWrittenAndTheErrorIsShownAtExit) {
    WriteSettingsFile(kBeforeSave);
    StartProgram();
    // 300 rather than the default 250 shows that the seeded file was loaded.
    EXPECT_EQ(FrmQuillmere->SpinEditTimerInterVal.Text(), "300");
    FrmQuillmere->EditUtSystemFolder.SetText("C:\\new-game");
    FrmQuillmere->EditCopyScreenshotsFolder.SetText("C:\\new-shots");
    FrmQuillmere->SpinEditTimerInterVal.SetValue(1000);
    FrmQuillmere->TrackBarJpgCompression.SetPosition(60);
    FrmQuillmere->ChkBoxStartupMinimized.SetChecked(true);
    // Both handles are taken before the exit, which destroys the window; IsWindow is asked about
    // the old value afterwards.
    HWND window = FrmQuillmere->Handle();
    trackBar = FrmQuillmere->TrackBarJpgCompression.Handle();

    ScopedWindowsHook hook;
    // The hook covers this thread only and is set after the controls are filled, so only a read
    // during the exit can trigger the lock.
    if (GetParam().lockedFrom == LockedFrom::TheStart)
        Lock();
    else
        hook.reset(SetWindowsHookExA(WH_CALLWNDPROC, &LockWhenTheTrackBarIsRead, nullptr, GetCurrentThreadId()));
    std::vector<DialogRecord> dialogs = ExitProgram();
    hook.reset();
    // Names the cause if the hook never fired, instead of leaving only a missing dialog to puzzle
    // over.
    ASSERT_TRUE(lock) << "the file was never locked";
    // Must come before the test ends: the open handle does not share deletion, so the fixture
    // could not remove the file, and Lock would return early in the next case.
    lock.reset();

    // A single box shows that the save gives up at the first failing key and does not report the
    // remaining ones too.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(IsMessageBox(dialogs[0], "Quillmere", "Unable to write to " + SettingsFilePath() + ".", DialogIcon::Error,
                             {IDOK}));
    EXPECT_EQ(dialogs[0].owner, Application->Handle());
    EXPECT_FALSE(IsWindow(window)) << "the exit goes on after the error box";
    EXPECT_EQ(SettingsFileText(), GetParam().after);
}

// Locked from the start, the file keeps its old text. Locked at the fourth key, it has the new
// folders and Timer=1000, but Compression stays 40 instead of 60 and Minimized stays 0 although
// the box was ticked.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartWaySaveTest,
    testing::Values(
        PartWayCase{"AtTheFirstKey", LockedFrom::TheStart, kBeforeSave},
        PartWayCase{"AtTheFourthKey", LockedFrom::Compression,
                    "[Settings]\r\nUT System Folder=C:\\new-game\r\nScreenshot Folder=C:\\new-shots\r\n"
                    "Timer=1000\r\nCompression=40\r\nMinimized=0\r\nConvert=0\r\nConvertmove=0\r\nmove=0\r\n"
                    "disable=1\r\nfirstrun=0\r\n"}),
    [](const testing::TestParamInfo<PartWayCase>& info) { return std::string(info.param.name); });

}  // namespace
