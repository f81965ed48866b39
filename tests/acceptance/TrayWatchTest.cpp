// 7. The tray icon's left click keeps the watch going; Show Options stops it.
// While a long sweep runs, the icon's tip tells how far it is.

#include "tests/support/Files.h"
#include "tests/support/QuillmereUser.h"

#include <cstdio>
#include <string>
#include <vector>

namespace acceptance {
namespace {

using namespace driver;

using TrayIcon = QuillmereUser;

// A backlog that games played without Quillmere left: the tip shows the
// count of the screenshots handled, rising, of all of them, and "Quillmere"
// again once the sweep is over.
TEST_F(TrayIcon, TheTipCountsTheScreenshotsOfALongSweep) {
    // Large enough for the sweep to last while the tip is read repeatedly, and within the four
    // digits of the names, shot0000.bmp to shot1499.bmp.
    constexpr int kShots = 1500;
    const std::string busy = "Converting Screenshots: ";
    const std::string ofAll = " of " + std::to_string(kShots);
    // All the files share one picture, built once, since this test counts files and doesn't
    // compare colours.
    const std::string picture = shots::BmpFile(shots::MakeShot(64, 64, 0));
    for (int i = 0; i < kShots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "shot%04d.bmp", i);
        system.write(name, picture);
    }
    HWND form = Start(With(Action::Convert, true));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    const std::vector<HWND> icons = TrayIconWindows();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(TrayIconTip(icons[0]), "Quillmere");

    // This game takes no screenshots; its end alone sets off the sweep of the backlog.
    PlayGame(system.path(), {}, kMinimizedPollMs);
    std::vector<int> counts;
    std::vector<std::string> others;
    // Each call of the lambda takes one sample of the tip and files it under counts or others, so
    // the checks on the whole course can follow after the wait.
    const bool swept = WaitUntil(
        [&] {
            const std::string tip = TrayIconTip(icons[0]);
            // The tip must begin with the busy text, end with the total and have something
            // between. In "Converting Screenshots: 40 of 1500" the two fixed parts take 24 and 8
            // characters, and the remaining two are the count.
            const bool counting = tip.rfind(busy, 0) == 0 && tip.size() > busy.size() + ofAll.size() &&
                                  tip.compare(tip.size() - ofAll.size(), ofAll.size(), ofAll) == 0;
            if (counting) {
                // The conversion stops at the space after the number, so "40 of 1500" gives 40.
                const int count = std::stoi(tip.substr(busy.size()));
                // The same count read twice in a row is stored once. A count that fell would still
                // be stored, and the check for rising counts would fail on it.
                if (counts.empty() || counts.back() != count) counts.push_back(count);
            } else if (tip != "Quillmere" && (others.empty() || others.back() != tip)) {
                others.push_back(tip);
            }
            // The tip also reads "Quillmere" before the sweep begins, so a count must have been
            // seen before that text can mean the end.
            return tip == "Quillmere" && !counts.empty() && ScreenshotNames(system.path()).empty();
        },
        120000);
    ASSERT_TRUE(swept) << "the sweep did not end with the tip \"Quillmere\"";
    EXPECT_TRUE(others.empty()) << "another tip: " << others.front();
    ASSERT_GE(counts.size(), 3u) << "the tip did not follow the sweep";
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_GT(counts[i], counts[i - 1]);
    EXPECT_GT(counts.back(), 0);
    EXPECT_EQ(SortedNames(system.path(), "shot*.jpg").size(), static_cast<size_t>(kShots));
    EXPECT_TRUE(MessageBoxes(pid()).empty());
}

// Both ways of opening the window are tried with the same kind of game run, so the difference in
// the bitmaps' fate comes from the way it was opened.
TEST_F(TrayIcon, LeftClickShowsTheWindowAndWatchesOnButShowOptionsStopsTheWatch) {
    Settings settings = With(Action::Convert, true, 100);
    HWND form = Start(settings);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));

    TrayMouse(form, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitVisible(form));
    EXPECT_TRUE(WaitForTrayIconCount(0));
    // No close request has been made yet, so the interval of the minimized start still applies.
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
    // Ten intervals of 100 ms, a full second in which a running watch would have swept the bitmap.
    Sleep(settings.timerMs * 10);
    EXPECT_EQ(ScreenshotNames(system.path()), std::vector<std::string>{"shot0000.bmp"})
        << "swept with the watch stopped";

    // The run the watch missed is swept with the next one.
    RequestClose(form);
    ASSERT_TRUE(WaitVisible(form, false));
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    PlayGame(system.path(), {{64, 48}}, settings.timerMs);
    ASSERT_TRUE(WaitForSweptFolder(system.path()));
    // The last sweep finds two bitmaps, the missed one and the new one, and numbers them 2 and 3
    // after the shot1.jpg of the first sweep.
    EXPECT_EQ(SortedNames(system.path()),
              (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg", "shot2.jpg", "shot3.jpg"}));
}

}  // namespace
}  // namespace acceptance
