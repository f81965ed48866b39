// 7. The tray icon's left click keeps the watch going; Show Options stops it.

#include "tests/support/Files.h"
#include "tests/support/QuillmereUser.h"

namespace acceptance {
namespace {

using namespace driver;

using TrayIcon = QuillmereUser;

TEST_F(TrayIcon, LeftClickShowsTheWindowAndWatchesOnButShowOptionsStopsTheWatch) {
    Settings settings = With(Action::Convert, true, 100);
    HWND form = Start(settings);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));

    TrayMouse(form, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitVisible(form));
    EXPECT_TRUE(WaitForTrayIconCount(0));
    PlayGame(system.path(), {{64, 48}}, kMinimizedPollMs);
    EXPECT_TRUE(WaitUntil([&] { return ScreenshotNames(system.path()).empty(); }))
        << "no sweep while the window is open";
    EXPECT_EQ(SortedNames(system.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));

    RequestClose(form);
    ASSERT_TRUE(WaitVisible(form, false));
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    ASSERT_TRUE(ChooseFromTrayMenu(form, kShowOptions));
    ASSERT_TRUE(WaitVisible(form));
    EXPECT_TRUE(WaitForTrayIconCount(0));
    PlayGame(system.path(), {{64, 48}}, settings.timerMs);
    Sleep(settings.timerMs * 10);
    EXPECT_EQ(ScreenshotNames(system.path()), std::vector<std::string>{"shot0000.bmp"})
        << "swept with the watch stopped";

    // The run the watch missed is swept with the next one.
    RequestClose(form);
    ASSERT_TRUE(WaitVisible(form, false));
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    PlayGame(system.path(), {{64, 48}}, settings.timerMs);
    ASSERT_TRUE(WaitForSweptFolder(system.path()));
    EXPECT_EQ(SortedNames(system.path()),
              (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg", "shot2.jpg", "shot3.jpg"}));
}

}  // namespace
}  // namespace acceptance
