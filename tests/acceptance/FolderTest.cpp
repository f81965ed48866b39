// 4. A game folder that fails its check when the game ends, fixed in the
// options window; 5. the close request's questions.

#include "tests/support/Files.h"
#include "tests/support/FolderPicker.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/QuillmereUser.h"
#include "tests/support/MessageTexts.h"
#include "ui/ControlIds.h"

namespace acceptance {
namespace {

using namespace driver;

// ---- 4 ---------------------------------------------------------------------

using FolderFailure = QuillmereUser;

// The test follows one program through failure and repair. A game ends in the wrong folder, the
// warning appears and the watch stops. The folder is then picked anew, and closing the window
// starts the watch again.
TEST_F(FolderFailure, ShowsTheWindowAndTheWarningUntilTheFolderIsFixed) {
    // The settings name a folder that has no UnrealTournament.exe (not, or
    // no longer, the game's).
    TempDir elsewhere;
    // The arguments are the action, the minimized start and the timer in milliseconds. The 100 ms
    // take effect after the window has been closed to the tray; until then the games are timed by
    // kMinimizedPollMs.
    Settings settings = With(Action::Convert, true, 100);
    settings.gameFolder = elsewhere.path();
    HWND form = Start(settings);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));

    PlayGame(elsewhere.path(), {{64, 48}}, kMinimizedPollMs);
    MessageBoxInfo warning = WaitForMessageBox(pid());
    ASSERT_NE(warning.window, nullptr) << "no warning";
    EXPECT_TRUE(IsMessageBox(warning, "Warning", kGameFolderMessage, MB_ICONINFORMATION, {IDOK}));
    EXPECT_TRUE(IsWindowVisible(form));
    // The icon goes when the window comes back, so the user has one or the other.
    EXPECT_EQ(TrayIconCount(), 0);
    ASSERT_TRUE(AnswerMessageBox(warning.window, IDOK));

    // The watch has stopped: a second run of the game brings no second warning.
    PlayGame(elsewhere.path(), {{64, 48}}, kMinimizedPollMs);
    // Three poll intervals give a watch that was still running time to notice the second game and
    // warn again.
    Sleep(kMinimizedPollMs * 3);
    EXPECT_TRUE(MessageBoxes(pid()).empty());
    // Both runs' bitmaps are still there under their own names, so neither the failed check nor
    // the second run touched them.
    EXPECT_EQ(ScreenshotNames(elsewhere.path()), (std::vector<std::string>{"shot0000.bmp", "shot0001.bmp"}));

    // The click is posted, not sent, because the picker is modal. A sent click would return after
    // the picker had closed, and the test could never operate it.
    PostMessageA(FindControl(form, kIdButBrowseUtSystemFolder), BM_CLICK, 0, 0);
    HWND picker = WaitForFolderPicker(pid());
    ASSERT_NE(picker, nullptr) << "no folder picker";
    ASSERT_TRUE(SelectFolder(picker, system.path()));
    ASSERT_TRUE(ConfirmFolderPicker(picker));
    EXPECT_EQ(ControlText(form, kIdEditUtSystemFolder), system.path());

    // With a valid folder the close request asks nothing, hides the window and starts the watch
    // again.
    RequestClose(form);
    ASSERT_TRUE(WaitVisible(form, false));
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    // The watch now began with a close, so its interval is the 100 ms from the settings.
    PlayGame(system.path(), {{64, 48}}, settings.timerMs);
    ASSERT_TRUE(WaitForSweptFolder(system.path()));
    EXPECT_EQ(SortedNames(system.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(ScreenshotNames(elsewhere.path()).size(), 2u) << "the other folder is not the game's";
    EXPECT_TRUE(MessageBoxes(pid()).empty());
}

// ---- 5 ---------------------------------------------------------------------

struct QuestionCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold just
    // letters and digits.
    const char* name;
    Action action;
    // When false, the settings name a game folder inside a fresh temporary folder where nothing
    // creates it.
    bool gameFolderValid;
    const char* question;
    // The target folder: one that does not exist, or the game folder's
    // Screenshots folder (refused for moving unconverted).
    bool targetIsScreenshotsFolder = false;
};

// QuillmereUser supplies the fixture, and WithParamInterface adds GetParam() without bringing in a
// second test base class.
class CloseQuestion : public QuillmereUser, public testing::WithParamInterface<QuestionCase> {};

// The question is asked twice in one run: Yes must leave everything open, and the same request
// must then ask again, so that No can be tried.
TEST_P(CloseQuestion, YesKeepsTheWindowOpenAndNoEndsTheProgramWithStartMinimizedOff) {
    TempDir absent;
    Settings settings = With(GetParam().action, true);
    if (!GetParam().gameFolderValid) settings.gameFolder = absent.file("UnrealTournament\\System");
    settings.targetFolder =
        GetParam().targetIsScreenshotsFolder ? system.subfolder("Screenshots") : absent.file("Shots");
    HWND form = Start(settings);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    // A minimized start has no window on screen, so a left click on the tray icon opens it before
    // it is asked to close.
    TrayMouse(form, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitVisible(form));

    RequestClose(form);
    MessageBoxInfo question = WaitForMessageBox(pid());
    ASSERT_NE(question.window, nullptr) << "no question";
    EXPECT_TRUE(IsMessageBox(question, "Warning", GetParam().question, MB_ICONQUESTION, {IDYES, IDNO}));
    ASSERT_TRUE(AnswerMessageBox(question.window, IDYES));
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_EQ(TrayIconCount(), 0);
    EXPECT_TRUE(quillmere.process().Running());

    RequestClose(form);
    question = WaitForMessageBox(pid());
    ASSERT_NE(question.window, nullptr) << "no question the second time";
    EXPECT_EQ(question.text, GetParam().question);
    // Posting the No button's command returns at once, and the end of the process is awaited
    // separately on the next line.
    PostMessageA(question.window, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(quillmere.process().WaitForExit()) << "No did not end the program";
    EXPECT_EQ(quillmere.process().ExitCode(), 0u);
    EXPECT_EQ(TrayIconCount(), 0);

    // The file must match the starting settings in full, invalid folders included, with the
    // minimized flag as the one difference. The next start then shows the window, where the folder
    // can be corrected.
    Settings saved = settings;
    saved.minimized = false;
    EXPECT_EQ(ReadWholeFile(quillmere.IniPath()), saved.Text());
}

// In GameFolderBeforeTarget both folders are missing, which proves the order of the checks. The
// last case has a valid game folder and sets the flag, so its target is that folder's own
// Screenshots folder.
INSTANTIATE_TEST_SUITE_P(
    Questions, CloseQuestion,
    testing::Values(QuestionCase{"GameFolder", Action::Convert, false, kGameFolderQuestion},
                    // Asked about the game folder first, and only about it.
                    QuestionCase{"GameFolderBeforeTarget", Action::Move, false, kGameFolderQuestion},
                    QuestionCase{"TargetFolder", Action::ConvertMove, true, kTargetFolderQuestion},
                    QuestionCase{"MoveIntoTheScreenshotsFolder", Action::Move, true,
                                 kTargetIsScreenshotsFolderQuestion, true}),
    [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace acceptance
