// The real Quillmere.exe started from a folder on a read-only file system:
// its settings file can be read but not written.

#include "tests/support/Driver.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/reliability/SmallDisks.h"
#include "tests/support/TempDir.h"
#include "ui/ControlIds.h"

#include <gtest/gtest.h>

namespace {

using namespace driver;

TEST(SettingsOnReadOnlyDisk, AnUnwritableFileGivesTheErrorBoxAtExitAndStaysAsItWas) {
    ASSERT_EQ(TrayIconCount(), 0) << "an icon is left in the tray";
    SmallDisks disks = ReadSmallDisks();
    if (!disks.skipped.empty()) GTEST_SKIP() << "no read-only file system: " << disks.skipped;
    const std::string iniPath = disks.program + "\\quillmere.ini";
    const std::string before = ReadWholeFile(iniPath);

    Process program(disks.program + "\\Quillmere.exe", {}, disks.program);
    HWND form = WaitForTopLevelWindow(program.id(), "TFrmQuillmere");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayIconCount(1)) << "a minimized start goes to the tray";
    EXPECT_EQ(ControlText(form, kIdSpinEditTimerInterVal), "300");
    EXPECT_EQ(TrackBarPosition(form, kIdTrackBarJpgCompression), 40);

    SetCursorPos(600, 500);
    TrayMouse(form, WM_RBUTTONDOWN);
    HWND menu = WaitForPopupMenu(program.id());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ChooseMenuItem(menu, 2)) << "Exit";

    MessageBoxInfo box = WaitForMessageBox(program.id());
    ASSERT_NE(box.window, nullptr) << "no error box";
    EXPECT_TRUE(IsMessageBox(box, "Quillmere", "Unable to write to " + iniPath + ".", MB_ICONHAND, {IDOK}));
    ASSERT_TRUE(AnswerMessageBox(box.window, IDOK));

    ASSERT_TRUE(program.WaitForExit()) << "the exit does not go on after the error box";
    EXPECT_EQ(program.ExitCode(), 0u);
    EXPECT_TRUE(WaitForTrayIconCount(0));
    EXPECT_EQ(ReadWholeFile(iniPath), before);
}

}  // namespace
