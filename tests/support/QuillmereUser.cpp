/*
 * Drives the program as a process of its own for one test, through its window, its tray icon and
 * the files of two temporary folders. Start hands back the window that the tray menu steps take,
 * while PlayGame and WaitForSweptFolder work on a game folder and the tray picture. TearDown kills
 * a process that still runs before it checks the tray, so a failed test does not leave its program
 * to the next one.
 */
#include "tests/support/QuillmereUser.h"

#include "tests/support/Files.h"
#include "tests/support/TrayMenu.h"

namespace acceptance {

using namespace driver;

namespace {

// A start-up is over when the program first waits for input; its window and
// any message box of the start-up exist by then.
bool WaitForStartUp(DWORD processId) {
    ScopedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId));
    // Zero means idle; a timeout, a failed wait and a process that cannot be opened all give
    // false.
    return process && WaitForInputIdle(process.get(), kWaitLimitMs) == 0;
}

}  // namespace

QuillmereUser::QuillmereUser() { system.write("UnrealTournament.exe", ""); }

void QuillmereUser::SetUp() { ASSERT_EQ(TrayIconCount(), 0) << "an icon was left in the tray"; }

void QuillmereUser::TearDown() {
    try {
        if (quillmere.process().Running()) quillmere.process().Kill();
    } catch (const std::runtime_error&) {
        // never started
    }
    EXPECT_TRUE(WaitForTrayIconCount(0)) << "an icon was left in the tray";
}

HWND QuillmereUser::Start(const std::optional<Settings>& settings) {
    if (settings) quillmere.WriteIni(settings->Text());
    quillmere.Start();
    HWND form = WaitForTopLevelWindow(pid(), kFormClass);
    // EXPECT, because ASSERT can return only from a void function; after a late start-up the
    // window is still returned.
    EXPECT_TRUE(WaitForStartUp(pid())) << "the start-up did not end";
    return form;
}

Settings QuillmereUser::With(Action action, bool minimized, DWORD timerMs) const {
    Settings settings;
    settings.gameFolder = system.path();
    settings.targetFolder = target.path();
    settings.timerMs = static_cast<int>(timerMs);
    settings.minimized = minimized;
    settings.action = action;
    return settings;
}

void QuillmereUser::PlayGame(const std::string& folder, const ShotSizes& shots, DWORD pollMs) {
    // With a poll every 500 ms the game runs for about 850 ms, so at least one tick falls inside
    // it.
    StandInGame game(folder, {.shots = shots});
    // A late tick still falls inside the run.
    Sleep(pollMs * 3 / 2 + 100);
    ASSERT_TRUE(game.Stop()) << "the stand-in game did not end";
}

bool QuillmereUser::WaitForSweptFolder(const std::string& folder, DWORD timeoutMs) {
    // The folder comes first: the watching picture could still be the one from before the sweep.
    // Each wait has the full timeout, so the call can take twice timeoutMs.
    return WaitUntil([&] { return ScreenshotNames(folder).empty(); }, timeoutMs) &&
           WaitForTrayPicture(TrayPicture::Enabled, timeoutMs);
}

bool QuillmereUser::ChooseFromTrayMenu(HWND form, TrayMenuItem item) {
    HWND menu = OpenTrayMenu(form, pid());
    return menu && ChooseMenuItem(menu, item);
}

void QuillmereUser::ExitFromTheTray(HWND form) {
    ASSERT_TRUE(ChooseFromTrayMenu(form, kExit));
    ASSERT_TRUE(quillmere.process().WaitForExit()) << "the program did not end";
    EXPECT_EQ(quillmere.process().ExitCode(), 0u);
}

}  // namespace acceptance
