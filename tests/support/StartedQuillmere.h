#pragma once
// Quillmere started inside the test, as its program entry starts it, after a
// settings file has been written beside the test executable (where the
// program looks for it). The tests drive the running window with real
// window messages.

#include "tests/support/DialogWatcher.h"
#include "ui/FrmQuillmere.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class StartedQuillmere : public testing::Test {
protected:
    // Writes the settings file (none when nullopt), then runs the start-up.
    // Message boxes of the start-up are answered OK and recorded; whileOpen
    // runs while each is open.
    void Start(const std::optional<std::string>& settings, DialogWatcher::WhileOpen whileOpen = nullptr);
    void TearDown() override;

    static std::string SettingsPath();
    // Posts the close request that the window's close box makes and handles
    // it to its end.
    void RequestClose();
    // Sends the tray icon's callback as the shell does.
    void TrayMouse(UINT mouseMessage);

    TFrmQuillmere* form = nullptr;
    std::vector<DialogRecord> startDialogs;
};
