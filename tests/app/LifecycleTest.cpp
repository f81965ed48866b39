/*
 * Runs the program's form inside the test process and checks what a user would notice: the window,
 * the tray icon, the poll timer and the message boxes, from start-up through a close request to
 * the end of the run. A test passes settings text to Start, acts on form, and compares the state
 * afterwards with the values in its case. A DialogWatcher has to exist before the step that opens
 * a box, because that step returns only once the box is answered. Application->Run destroys the
 * form as it ends, so tests that call it set form to null before anything else can use it.
 */
#include "tests/support/StartedQuillmere.h"
#include "tests/support/DialogWatcher.h"
#include "tests/support/FormInProcess.h"
#include "tests/support/IconPixels.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/ScopedTestWin.h"
#include "tests/support/TempDir.h"
#include "tests/support/TrayProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// None also stands for a record whose icon is neither of the form's two pictures.
enum class Picture { None, Enabled, Disabled };

// What the user sees of the program at one moment.
struct Observed {
    bool visible;
    int trayIcons;
    bool timerEnabled;
};

// A snapshot without waiting, so it can be taken while a message box is open. Tests that expect
// the tray to change use WaitForTrayIconCount instead.
Observed Observe(TFrmQuillmere& form) {
    return {form.Visible(), TrayIconCount(), form.Timer.Enabled()};
}

// Compares handles, not pixels, and reads the form's own record, not the tray. The result
// therefore counts only while an icon is expected, and callers check it only then.
Picture RecordPicture(TFrmQuillmere& form) {
    if (form.TrayIconData.hIcon == form.imgIconEnabled.IconHandle()) return Picture::Enabled;
    if (form.TrayIconData.hIcon == form.ImgIconDisabled.IconHandle()) return Picture::Disabled;
    return Picture::None;
}

// ---- Start-up -------------------------------------------------------------

struct StartCase {
    const char* name;
    // nullopt is the start without a settings file, which is not the same as a file that lacks
    // some keys.
    std::optional<std::string> settings;
    bool shown;
    Picture picture;  // in the tray when not shown
    bool firstRunMessage;
    // The text expected in the edit field; "25" is what it shows when the settings hold no
    // Compression.
    const char* compression;
};

class StartUp : public StartedQuillmere, public testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ShowsTheWindowOrGoesToTheTrayThenGreetsAFirstRun) {
    const StartCase& c = GetParam();
    std::vector<Observed> duringMessage;
    // The callback runs before Start returns, so it reaches the form through the global
    // FrmQuillmere; the checks further down use form.
    Start(c.settings, [&](const DialogRecord&) { duringMessage.push_back(Observe(*FrmQuillmere)); });

    Observed after = Observe(*form);
    EXPECT_EQ(after.visible, c.shown);
    EXPECT_TRUE(WaitForTrayIconCount(c.shown ? 0 : 1));
    EXPECT_EQ(after.timerEnabled, !c.shown);
    // The cases store 3000 and 9999 or nothing, so an interval read from the file too early could
    // not pass for 500.
    EXPECT_EQ(form->Timer.Interval(), 500u) << "the stored interval is taken only at a close request";
    if (!c.shown) {
        EXPECT_EQ(RecordPicture(*form), c.picture);
    }
    EXPECT_FALSE(form->GameWasRunning);
    // Holds for the first-run cases too: the flag must be down by the time Start returns.
    EXPECT_FALSE(form->FirstRun);
    EXPECT_EQ(form->editJpgCompression.Text(), c.compression);

    if (!c.firstRunMessage) {
        EXPECT_TRUE(startDialogs.empty());
        return;
    }
    // Fatal on a mismatch, because the next line indexes the first box.
    ASSERT_EQ(startDialogs.size(), 1u);
    const DialogRecord& box = startDialogs[0];
    EXPECT_TRUE(IsMessageBox(box, "First Run", kFirstRunMessage, DialogIcon::Information, {IDOK}));
    EXPECT_EQ(box.owner, Application->Handle());
    // The window or the tray icon is up before the message, and a minimized
    // start already polls while it is open.
    ASSERT_EQ(duringMessage.size(), 1u);
    EXPECT_EQ(duringMessage[0].visible, c.shown);
    EXPECT_EQ(duringMessage[0].trayIcons, c.shown ? 0 : 1);
    EXPECT_EQ(duringMessage[0].timerEnabled, !c.shown);
}

// The name of each case becomes part of the test name, so it must be unique and made of letters,
// digits or underscores. MinimizedWithNoActionSelected shows that the tray picture follows the
// disable key and not whether an action is chosen. MinimizedFirstRun is the case that joins a tray
// start with the greeting, so it checks that polling is on while the message is open.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartUp,
    testing::Values(
        StartCase{"NoSettingsFile", std::nullopt, true, Picture::None, true, "25"},
        StartCase{"ShownWithStoredValues", "[Settings]\r\nTimer=3000\r\nCompression=60\r\nfirstrun=0\r\n", true,
                  Picture::None, false, "60"},
        StartCase{"MinimizedDisabled", "[Settings]\r\nTimer=9999\r\nMinimized=1\r\ndisable=1\r\nfirstrun=0\r\n",
                  false, Picture::Disabled, false, "25"},
        StartCase{"MinimizedWatching",
                  "[Settings]\r\nTimer=9999\r\nMinimized=1\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n", false,
                  Picture::Enabled, false, "25"},
        StartCase{"MinimizedWithNoActionSelected", "[Settings]\r\nMinimized=1\r\ndisable=0\r\nfirstrun=0\r\n", false,
                  Picture::Enabled, false, "25"},
        StartCase{"MinimizedFirstRun", "[Settings]\r\nMinimized=1\r\nConvertmove=1\r\ndisable=0\r\nfirstrun=1\r\n",
                  false, Picture::Enabled, true, "25"}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST_F(StartedQuillmere, TheTrayRecordIsTheFirstVersionWithTheWindowAsOwner) {
    Start("[Settings]\r\nMinimized=1\r\ndisable=1\r\nfirstrun=0\r\n");
    const NOTIFYICONDATAA& record = form->TrayIconData;
    // Six fields of 4 bytes and a tip of 64 give 24 + 64 = 88, the size of the first layout in a
    // 32-bit build.
    EXPECT_EQ(record.cbSize, 88u);
    EXPECT_EQ(record.hWnd, form->Handle());
    EXPECT_EQ(record.uID, 1u);
    // NIF_MESSAGE, NIF_ICON and NIF_TIP together: 1 + 2 + 4.
    EXPECT_EQ(record.uFlags, 7u);
    // WM_USER + 1.
    EXPECT_EQ(record.uCallbackMessage, 0x401u);
    // The literal is shorter than the array, so the language fills the rest with zeros, and
    // comparing all 64 bytes also catches leftovers behind the text.
    char tip[64] = "Quillmere";
    EXPECT_EQ(std::memcmp(record.szTip, tip, sizeof tip), 0) << "the tip is \"Quillmere\", zero-filled to 64 bytes";
}

HICON AskedIcon(HWND window, WPARAM kind) {
    // Goes through the window's own procedure, so an answer the program gives itself to WM_GETICON
    // is seen here.
    return reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, kind, 0));
}

// The frame draws the caption from what DefWindowProc holds (the icons set
// with WM_SETICON) and from the class icons.
HICON CaptionIcon(HWND window, WPARAM kind) {
    // Calling DefWindowProcA directly passes by the window's own procedure, so icons the program
    // merely answers with do not show up.
    return reinterpret_cast<HICON>(DefWindowProcA(window, WM_GETICON, kind, 0));
}

// The two ways of asking must disagree: a message to the window yields the program icon, while the
// places the frame looks in hold nothing.
TEST_F(StartedQuillmere, TheTaskbarAndAltTabShowTheProgramIconAndTheCaptionNone) {
    Start("[Settings]\r\nfirstrun=0\r\n");
    HWND window = form->Handle();
    HICON big = AskedIcon(window, ICON_BIG);
    ASSERT_NE(big, nullptr);
    // Compares the drawn pixels, so a separate copy of the icon under another handle passes as
    // well.
    EXPECT_EQ(DrawIcon32(big), DrawIcon32(form->imgIconEnabled.IconHandle()));
    HICON small = AskedIcon(window, ICON_SMALL2);
    ASSERT_NE(small, nullptr);
    ICONINFO info{};
    // GetIconInfo hands out new bitmaps that the caller must delete, hence the two scoped holders
    // right after it.
    ASSERT_TRUE(GetIconInfo(small, &info));
    ScopedBitmap mask(info.hbmMask);
    ScopedBitmap colour(info.hbmColor);
    BITMAP bits{};
    // Measured on the mask, which an icon has even when it has no colour bitmap; its width is the
    // icon's width in both cases.
    GetObjectA(mask.get(), sizeof bits, &bits);
    EXPECT_EQ(bits.bmWidth, GetSystemMetrics(SM_CXSMICON));

    // ICON_SMALL must stay unanswered although ICON_SMALL2 is answered, so the two small kinds
    // cannot be treated alike.
    EXPECT_EQ(AskedIcon(window, ICON_SMALL), nullptr);
    for (WPARAM kind : {ICON_SMALL, ICON_SMALL2, ICON_BIG}) EXPECT_EQ(CaptionIcon(window, kind), nullptr) << kind;
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), 0u);
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICONSM), 0u);
    // With no icon set, this style keeps the frame from drawing a default one in the caption.
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
}

TEST_F(StartedQuillmere, AnErrorNoHandlerCatchesIsShownUnderTheTitleAndTheProgramCarriesOn) {
    Start("[Settings]\r\nfirstrun=0\r\n");
    DialogWatcher watcher;
    int ticks = 0;
    bool tickedAfterTheBox = false;
    form->Timer.OnTimer = [&](TObject*) {
        // Only the first tick throws, so a single box is expected however many ticks follow.
        if (++ticks == 1) throw std::runtime_error("Tick failed");
        // Ticks go on inside the box's own loop; the test ends on the first
        // one of the main loop after the box.
        const auto& boxes = watcher.dialogs();
        // A tick counts only when a box has been recorded and its window is gone. While the box is
        // open its window still exists, and the tick returns without effect.
        if (boxes.empty() || IsWindow(boxes[0].window)) return;
        tickedAfterTheBox = true;
        Application->Terminate();
    };
    form->Timer.SetInterval(10);
    form->Timer.SetEnabled(true);
    Application->Run();
    form = nullptr;  // destroyed by the end of the run

    EXPECT_TRUE(tickedAfterTheBox);
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    // The exception text has no full stop, but the box must show one: "Tick failed" becomes "Tick
    // failed.".
    EXPECT_TRUE(IsMessageBox(watcher.dialogs()[0], "Quillmere", "Tick failed.", DialogIcon::Error, {IDOK}));
}

// ---- Close request -----------------------------------------------------------

// GameFolder: the game folder itself, spelt another way; Screenshots: its
// Screenshots folder; TooLong: a folder with no room for a shot name.
enum class Target { Valid, Missing, Empty, GameFolder, Screenshots, TooLong };

// One close request: the state before it, the buttons to press and the state after it. In the
// cases below, answers holds one button for each entry in questions.
struct CloseCase {
    const char* name;
    SweepAction action;
    bool gameFolderValid;
    Target target;
    // Set before the request, to tell a timer that the close leaves alone from one that it
    // switches on or off.
    bool timerRunning;
    std::vector<int> answers;
    // Expected:
    std::vector<const char*> questions;
    // Stands for the window too: it must be hidden exactly when this is true.
    bool toTray;
    Picture picture;
    bool timerEnabled;
    // 500 means the close left the starting interval alone, 3000 that it took the value from the
    // field.
    UINT interval;
    bool terminated;
};

// The window shown at start, ready for a close request.
class OpenWindow : public StartedQuillmere {
protected:
    // firstrun=0 keeps the greeting from opening a box before the test has its watcher.
    void SetUp() override {
        Start("[Settings]\r\nfirstrun=0\r\n");
        // This file is what makes the folder pass as a game folder. The form does not know the
        // folder yet; each test enters it itself.
        game.write("UnrealTournament.exe", "MZ");
    }

    TempDir game;
    TempDir target;
};

class CloseRequest : public OpenWindow, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, GoesToTheTrayOrAsksToRespecifyOrQuit) {
    const CloseCase& c = GetParam();
    ASSERT_TRUE(form->Visible());
    ChooseAction(*form, c.action);
    form->EditUtSystemFolder.SetText(c.gameFolderValid ? game.path() : game.file("nothing"));
    switch (c.target) {
    case Target::Valid: form->EditCopyScreenshotsFolder.SetText(target.path()); break;
    case Target::Missing: form->EditCopyScreenshotsFolder.SetText(target.file("missing")); break;
    case Target::Empty: form->EditCopyScreenshotsFolder.SetText(""); break;
    // The same folder under a different spelling, so comparing the two texts alone would not
    // notice it.
    case Target::GameFolder: form->EditCopyScreenshotsFolder.SetText(game.path() + "\\."); break;
    case Target::Screenshots: form->EditCopyScreenshotsFolder.SetText(game.subfolder("Screenshots")); break;
    // The folder exists, so only its length is left as a reason to refuse it.
    case Target::TooLong: form->EditCopyScreenshotsFolder.SetText(FolderOfLength(target, 241)); break;
    }
    // Differs from the 500 the timer starts with, so the interval afterwards shows whether the
    // close took it.
    form->SpinEditTimerInterVal.SetValue(3000);
    form->Timer.SetEnabled(c.timerRunning);

    DialogWatcher watcher(c.answers);
    RequestClose();

    // Fatal on a mismatch, since the loop indexes the boxes by the number of expected questions.
    ASSERT_EQ(watcher.dialogs().size(), c.questions.size());
    for (size_t i = 0; i < c.questions.size(); ++i) {
        const DialogRecord& box = watcher.dialogs()[i];
        EXPECT_TRUE(IsMessageBox(box, "Warning", c.questions[i], DialogIcon::Question, {IDYES, IDNO}));
        EXPECT_EQ(box.owner, Application->Handle());
    }
    // The window survives every outcome. Even answering No only sets the terminated flag, and the
    // form is not destroyed before the main loop has run.
    EXPECT_TRUE(IsWindow(form->Handle()));
    EXPECT_EQ(form->Visible(), !c.toTray);
    EXPECT_TRUE(WaitForTrayIconCount(c.toTray ? 1 : 0));
    if (c.toTray) {
        EXPECT_EQ(RecordPicture(*form), c.picture);
    }
    EXPECT_EQ(form->Timer.Enabled(), c.timerEnabled);
    EXPECT_EQ(form->Timer.Interval(), c.interval);
    EXPECT_EQ(Application->Terminated(), c.terminated);
}

// With DoNothing the form goes to the tray without a folder check, and interval and timer stay as
// they were. With any other choice the interval becomes 3000 even if a folder is then refused, but
// only an accepted close switches the timer on; a refused one leaves it as it was. Yes keeps the
// window open, No terminates. NoneChosen still needs a valid game folder but, like ConvertInPlace,
// no target. The game folder is asked about first, and a bad target is then not mentioned. Moving
// refuses the game folder and its Screenshots folder as targets, while ConvertAndMove accepts
// both.
INSTANTIATE_TEST_SUITE_P(
    Paths, CloseRequest,
    testing::Values(
        CloseCase{"DisabledWithEmptyFolders", SweepAction::DoNothing, false, Target::Empty, false, {}, {}, true,
                  Picture::Disabled, false, 500, false},
        CloseCase{"DisabledKeepsARunningTimer", SweepAction::DoNothing, false, Target::Empty, true, {}, {}, true,
                  Picture::Disabled, true, 500, false},
        CloseCase{"ConvertInPlaceIgnoresTheTarget", SweepAction::ConvertInPlace, true, Target::Empty, false, {}, {}, true,
                  Picture::Enabled, true, 3000, false},
        CloseCase{"ConvertAndMoveWithValidFolders", SweepAction::ConvertAndMove, true, Target::Valid, false, {}, {}, true,
                  Picture::Enabled, true, 3000, false},
        CloseCase{"MoveWithValidFolders", SweepAction::MoveUnconverted, true, Target::Valid, false, {}, {}, true, Picture::Enabled,
                  true, 3000, false},
        CloseCase{"NoActionSelectedIsNotDisabled", SweepAction::NoneChosen, true, Target::Empty, false, {}, {}, true,
                  Picture::Enabled, true, 3000, false},
        CloseCase{"GameFolderInvalidYes", SweepAction::ConvertInPlace, false, Target::Valid, false, {IDYES},
                  {kGameFolderQuestion}, false, Picture::None, false, 3000, false},
        CloseCase{"GameFolderInvalidNo", SweepAction::ConvertInPlace, false, Target::Valid, false, {IDNO},
                  {kGameFolderQuestion}, false, Picture::None, false, 3000, true},
        CloseCase{"GameFolderInvalidYesKeepsARunningTimerAtTheNewInterval", SweepAction::ConvertInPlace, false, Target::Valid,
                  true, {IDYES}, {kGameFolderQuestion}, false, Picture::None, true, 3000, false},
        CloseCase{"NoActionSelectedGameFolderInvalidNo", SweepAction::NoneChosen, false, Target::Valid, false, {IDNO},
                  {kGameFolderQuestion}, false, Picture::None, false, 3000, true},
        CloseCase{"BothInvalidAsksOnlyAboutTheGameFolder", SweepAction::ConvertAndMove, false, Target::Missing, false,
                  {IDNO}, {kGameFolderQuestion}, false, Picture::None, false, 3000, true},
        CloseCase{"ConvertAndMoveTargetMissingYes", SweepAction::ConvertAndMove, true, Target::Missing, false, {IDYES},
                  {kTargetFolderQuestion}, false, Picture::None, false, 3000, false},
        CloseCase{"ConvertAndMoveTargetMissingNo", SweepAction::ConvertAndMove, true, Target::Missing, false, {IDNO},
                  {kTargetFolderQuestion}, false, Picture::None, false, 3000, true},
        CloseCase{"MoveTargetEmptyYes", SweepAction::MoveUnconverted, true, Target::Empty, false, {IDYES}, {kTargetFolderQuestion},
                  false, Picture::None, false, 3000, false},
        CloseCase{"MoveTargetMissingNo", SweepAction::MoveUnconverted, true, Target::Missing, false, {IDNO},
                  {kTargetFolderQuestion}, false, Picture::None, false, 3000, true},
        // The folder is there, and the question names the rule that refuses it.
        CloseCase{"MoveIntoTheGameFolderNo", SweepAction::MoveUnconverted, true, Target::GameFolder, false, {IDNO},
                  {kTargetIsGameFolderQuestion}, false, Picture::None, false, 3000, true},
        CloseCase{"MoveIntoTheScreenshotsFolderYes", SweepAction::MoveUnconverted, true, Target::Screenshots, false,
                  {IDYES}, {kTargetIsScreenshotsFolderQuestion}, false, Picture::None, false, 3000, false},
        CloseCase{"ConvertAndMoveTargetTooLongYes", SweepAction::ConvertAndMove, true, Target::TooLong, false, {IDYES},
                  {kTargetFolderTooLongQuestion}, false, Picture::None, false, 3000, false},
        CloseCase{"ConvertAndMoveIntoTheGameFolder", SweepAction::ConvertAndMove, true, Target::GameFolder, false, {},
                  {}, true, Picture::Enabled, true, 3000, false},
        CloseCase{"ConvertAndMoveIntoTheScreenshotsFolder", SweepAction::ConvertAndMove, true, Target::Screenshots,
                  false, {}, {}, true, Picture::Enabled, true, 3000, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// A game folder that holds the game, in a path too long for the game's own
// file within what the system finds: the question names the rule, not that
// the folder is not valid. Windows finds the file within 259 characters,
// Wine within 260, so under Wine a folder of 239 characters still holds it.
class LongGameFolderAtClose : public OpenWindow, public testing::WithParamInterface<size_t> {};

TEST_P(LongGameFolderAtClose, IsAcceptedOrAskedForByTheRule) {
    // The separator and "UnrealTournament.exe" add 1 + 20 characters, so 239 gives a full path of
    // 260 and 240 gives 261.
    const size_t length = GetParam();
    form->RadButConvertSreenshots.SetChecked(true);
    const std::string longGame = FolderOfLength(game, length);
    // The two cases lie one character apart, so a folder of nearly the right length would test the
    // wrong side of the limit.
    ASSERT_EQ(longGame.size(), length);
    WriteWholeFile(longGame + "\\UnrealTournament.exe", "MZ");
    form->EditUtSystemFolder.SetText(longGame);
    // Yes keeps the window open, which the last check relies on; the accepted length asks nothing
    // and leaves the answer unused.
    DialogWatcher watcher({IDYES});
    RequestClose();
    if (length == 239) {
        EXPECT_TRUE(watcher.dialogs().empty());
        EXPECT_FALSE(form->Visible());
        EXPECT_TRUE(WaitForTrayIconCount(1));
        return;
    }
    ASSERT_EQ(watcher.dialogs().size(), 1u);
    EXPECT_EQ(watcher.dialogs()[0].text, kGameFolderTooLongQuestion);
    EXPECT_TRUE(form->Visible());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongGameFolderAtClose, testing::Values(size_t{239}, size_t{240}),
                         [](const testing::TestParamInfo<size_t>& info) { return std::to_string(info.param); });

// The interval as typed, the focus still in the field when the window is
// closed, so the field has not brought it into range.
struct TypedInterval {
    const char* name;
    const char* typed;
    UINT interval;
};

class TypedIntervalAtClose : public OpenWindow, public testing::WithParamInterface<TypedInterval> {};

// Types the text key by key instead of setting a value, so that the field holds exactly what a
// user could leave in it.
TEST_P(TypedIntervalAtClose, IsClampedIntoTheFieldsRange) {
    form->RadButConvertSreenshots.SetChecked(true);
    form->EditUtSystemFolder.SetText(game.path());
    form->SpinEditTimerInterVal.SetFocus();
    ASSERT_EQ(GetFocus(), form->SpinEditTimerInterVal.Handle());
    // Removes the value put there at start, or the typed characters would be added to it.
    form->SpinEditTimerInterVal.SetText("");
    for (const char* key = GetParam().typed; *key; ++key)
        SendMessageA(form->SpinEditTimerInterVal.Handle(), WM_CHAR, static_cast<WPARAM>(*key), 1);
    // Proves that the field took every character and has not corrected the text yet, so the
    // interval checked below is the work of the close.
    ASSERT_EQ(form->SpinEditTimerInterVal.Text(), GetParam().typed);

    RequestClose();

    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(form->Timer.Enabled());
    // For example "-5" and "0" end as 1, while 3000 and 9999 pass unchanged. Text that is no whole
    // number, such as "12.5" or nothing, also ends as 1 and not as the 500 from the start.
    EXPECT_EQ(form->Timer.Interval(), GetParam().interval);
}

INSTANTIATE_TEST_SUITE_P(Typed, TypedIntervalAtClose,
                         testing::Values(TypedInterval{"Zero", "0", 1}, TypedInterval{"Negative", "-5", 1},
                                         TypedInterval{"MostNegative", "-999", 1},
                                         TypedInterval{"NotANumber", "12.5", 1}, TypedInterval{"Empty", "", 1},
                                         TypedInterval{"Lowest", "1", 1}, TypedInterval{"InRange", "3000", 3000},
                                         TypedInterval{"Highest", "9999", 9999}),
                         [](const testing::TestParamInfo<TypedInterval>& info) { return info.param.name; });


// ---- Ending with a save that fails -------------------------------------------

enum class Ending { Exit, AnswerNo };

// The settings must suit the ending: Exit starts in the tray, while AnswerNo needs the window
// shown and a bad game folder, so that the close request asks its question.
struct EndingCase {
    const char* name;
    Ending ending;
    const char* settings;
};

class EndingWithAFailingSave : public StartedQuillmere, public testing::WithParamInterface<EndingCase> {};

// The save's error box runs a message loop while the window is being
// destroyed: a tick there could sweep and open further boxes on it.
TEST_P(EndingWithAFailingSave, ShowsTheErrorWithNoTickWhileItIsOpen) {
    const EndingCase& c = GetParam();
    Start(c.settings);
    int ticks = 0;
    // Takes the place of the form's own handler, so ticks are counted and no real sweep runs.
    form->Timer.OnTimer = [&](TObject*) { ++ticks; };
    form->Timer.SetInterval(20);
    form->Timer.SetEnabled(true);
    form->SpinEditTimerInterVal.SetValue(20);
    // Run as root, Wine writes through the read-only attribute; a handle
    // that refuses to share writing makes the write fail.
    ScopedHandle writeLock(CreateFileA(SettingsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    // OPEN_ALWAYS creates the file if there is none, so there is something to lock either way. The
    // handle lives until the test ends and therefore still blocks the save made while the run
    // winds down.
    ASSERT_TRUE(writeLock);
    // Shows that the timer really ticks before the end begins; otherwise a count of zero during
    // the box would prove nothing.
    PumpUntil([&] { return ticks >= 2; });
    ASSERT_GE(ticks, 2) << "the timer does not tick";

    // Stays at -1 if the error box never opens, which fails the comparison with 0 at the end.
    int ticksWhileTheSaveErrorIsOpen = -1;
    DialogWatcher watcher({IDNO}, [&](const DialogRecord& box) {
        // Passes over the folder question, whose caption is "Warning".
        if (box.caption != "Quillmere") return;
        int before = ticks;
        // At an interval of 20 ms, 300 ms leave room for about 15 ticks, so a timer still running
        // would be noticed.
        DispatchMessagesFor(300);
        ticksWhileTheSaveErrorIsOpen = ticks - before;
    });
    if (c.ending == Ending::Exit) {
        form->Exit1Click(nullptr);
    } else {
        RequestClose();
        // Run below would not return if No had failed to request the end, so the test stops here
        // in that case.
        ASSERT_TRUE(Application->Terminated());
    }
    Application->Run();
    form = nullptr;  // destroyed by the end of the run

    const std::vector<DialogRecord>& boxes = watcher.dialogs();
    ASSERT_FALSE(boxes.empty());
    // The last box, because AnswerNo records the folder question ahead of the error.
    const DialogRecord& error = boxes.back();
    EXPECT_EQ(error.text, "Unable to write to " + SettingsPath() + ".");
    EXPECT_EQ(error.icon, DialogIcon::Error);
    EXPECT_EQ(ticksWhileTheSaveErrorIsOpen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EndingWithAFailingSave,
    testing::Values(EndingCase{"ExitFromTheTray", Ending::Exit,
                               "[Settings]\r\nMinimized=1\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n"},
                    EndingCase{"AnswerNo", Ending::AnswerNo,
                               "[Settings]\r\nUT System Folder=C:\\NoGameHere\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n"}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

}  // namespace
