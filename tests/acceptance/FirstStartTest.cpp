// 1. The first start, with no settings file, and the start after it.

#include "tests/support/QuillmereUser.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/MessageTexts.h"
#include "ui/ControlIds.h"

namespace acceptance {
namespace {

using namespace driver;

using FirstStart = QuillmereUser;

// Two starts share one settings path. The first finds no file there and must show the defaults.
// Its exit writes the file, and the second start must read that file back. The steps therefore
// can't be reordered or split into separate tests.
TEST_F(FirstStart, ShowsTheDefaultsAndTheFirstRunMessageAndExitFromTheTraySavesThem) {
    HWND form = Start(std::nullopt);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_EQ(ControlText(form, kIdEditUtSystemFolder), "");
    EXPECT_EQ(ControlText(form, kIdEditCopyScreenshotsFolder), "");
    EXPECT_EQ(ControlText(form, kIdSpinEditTimerInterVal), "250");
    EXPECT_EQ(TrackBarPosition(form, kIdTrackBarJpgCompression), 25);
    EXPECT_EQ(ControlText(form, kIdEditJpgCompression), "25");
    EXPECT_FALSE(IsChecked(form, kIdChkBoxStartupMinimized));
    EXPECT_FALSE(IsChecked(form, kIdRadButConvertSreenshots));
    EXPECT_FALSE(IsChecked(form, kIdRadButCopyConvertSreenshots));
    EXPECT_FALSE(IsChecked(form, kIdRadButCopySreenshots));
    // Disabled is the one choice of the four that is checked, which is why the close request
    // further down raises no question about folders.
    EXPECT_TRUE(IsChecked(form, kIdRadButDisabled));

    MessageBoxInfo greeting = WaitForMessageBox(pid());
    ASSERT_NE(greeting.window, nullptr) << "no first-run message";
    EXPECT_TRUE(IsMessageBox(greeting, "First Run", kFirstRunMessage, MB_ICONINFORMATION, {IDOK}));
    ASSERT_TRUE(AnswerMessageBox(greeting.window, IDOK));
    // This check has to come before the exit from the tray, which creates the file.
    EXPECT_FALSE(FileExists(quillmere.IniPath())) << "the settings are written only at exit";

    // Disabled: the window goes to the tray without a question.
    RequestClose(form);
    ASSERT_TRUE(WaitVisible(form, false));
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Disabled));
    ExitFromTheTray(form);
    EXPECT_TRUE(WaitForTrayIconCount(0));

    // The entries mirror the controls checked above: timer 250, compression 25, and of the four
    // action keys just "disable" at 1. "firstrun" at 0 is what keeps the greeting away at the next
    // start.
    EXPECT_EQ(ReadEntries(ReadWholeFile(quillmere.IniPath())),
              (Entries{{"UT System Folder", ""},
                       {"Screenshot Folder", ""},
                       {"Timer", "250"},
                       {"Compression", "25"},
                       {"Minimized", "0"},
                       {"Convert", "0"},
                       {"Convertmove", "0"},
                       {"move", "0"},
                       {"disable", "1"},
                       {"firstrun", "0"}}));

    // Passing no settings again leaves the file from the first exit in place.
    form = Start(std::nullopt);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_TRUE(MessageBoxes(pid()).empty()) << "the first-run message came again";
    EXPECT_TRUE(IsChecked(form, kIdRadButDisabled));
}

}  // namespace
}  // namespace acceptance
