#pragma once
// The program's own sweep, driven as the program meets it: the options
// window created by the application object as at start-up, its controls set
// to convert and move, and its timer handler ticked while a window of the
// game's class comes and goes.

#include "tests/support/ScopedTestWin.h"

#include <optional>
#include <string>

class SweepDriver {
public:
    SweepDriver(const std::string& gameFolder, const std::string& targetFolder);
    ~SweepDriver();
    SweepDriver(const SweepDriver&) = delete;
    SweepDriver& operator=(const SweepDriver&) = delete;

    // One run of the game: a tick that sees its window, then, the window
    // gone, the tick that sweeps. Returns the sweeping tick's milliseconds;
    // a sweep that shows a message fails with its text.
    double SweepMilliseconds();

private:
    static LRESULT CALLBACK AnswerMessageBoxes(int code, WPARAM wParam, LPARAM lParam);

    std::string settingsPath_;
    std::optional<std::string> savedSettings_;
    ScopedWindowsHook hook_;
};
