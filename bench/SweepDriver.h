#pragma once
// The program's own sweep, driven as the program meets it: the options
// window created by the application object as at start-up, its controls set
// to the action, its icon in the tray as while it watches, and its timer
// handler ticked while a window of the game's class comes and goes.

#include "sweep/SweepAction.h"
#include "tests/support/ScopedTestWin.h"

#include <optional>
#include <string>

class SweepDriver {
public:
    // action: convert in place, convert and move, or move unconverted.
    SweepDriver(SweepAction action, const std::string& gameFolder, const std::string& targetFolder);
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
