#pragma once
// A user's session with the real Quillmere.exe: a folder of its own for the
// program and its settings file, the game's System folder (holding
// UnrealTournament.exe) and a target folder, and the things a user does.

#include "tests/support/SettingsFile.h"
#include "tests/support/Driver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace acceptance {

constexpr char kFormClass[] = "TFrmQuillmere";
// The poll interval of a start straight into the tray.
constexpr DWORD kMinimizedPollMs = 500;

// The tray menu's items, top to bottom.
enum TrayMenuItem { kShowOptions, kVisitVelbrook, kExit };

using ShotSizes = std::vector<std::pair<int, int>>;  // width, height; 0, 0 for a zero-length file

class QuillmereUser : public testing::Test {
protected:
    QuillmereUser();
    void SetUp() override;
    void TearDown() override;

    // Starts the program, after writing its settings file when given, and
    // returns its window once the start-up is over (the program waits for
    // input, with its first-run message up if it shows one).
    HWND Start(const std::optional<Settings>& settings);
    DWORD pid() { return quillmere.process().id(); }
    // Settings that use this session's folders.
    Settings With(Action action, bool minimized, DWORD timerMs = 250) const;

    // One run of the game: it writes its screenshots into folder, plays long
    // enough for a poll every pollMs to see it, and ends.
    void PlayGame(const std::string& folder, const ShotSizes& shots, DWORD pollMs);
    // The end of a sweep as the user sees it: no screenshot left in the game
    // folder and the watching picture in the tray.
    bool WaitForSweptFolder(const std::string& folder, DWORD timeoutMs = kWaitLimitMs);

    // Right click on the tray icon, then the menu item at this position.
    bool ChooseFromTrayMenu(HWND form, TrayMenuItem item);
    // Exit from the tray menu; the program ends with code 0.
    void ExitFromTheTray(HWND form);

    driver::Program quillmere{driver::QuillmereExe()};
    TempDir system;
    TempDir target;
};

}  // namespace acceptance
