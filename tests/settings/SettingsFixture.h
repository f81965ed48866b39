#pragma once
// The settings file lives beside the running exe, so every test here works on
// the one file beside the test exe; it is removed before and after each test.

#include "tests/support/DialogWatcher.h"
#include "tests/support/TempDir.h"
#include "ui/FrmQuillmere.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

std::string SettingsFilePath();

class SettingsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void WriteSettingsFile(const std::string& text);
    static std::string SettingsFileText();
    // A key as the profile functions read it back from the file.
    static std::string StoredValue(const std::string& key);

    // The options window in its design state with the file loaded into it.
    // No creation handler runs, so every change seen comes from the load.
    static std::unique_ptr<TFrmQuillmere> LoadedWindow();

    // Start and shut-down as the program runs them; dialogs are answered OK.
    static void StartProgram();
    static std::vector<DialogRecord> ExitProgram();
};

enum class SelectedAction { None, Convert, ConvertMove, Move, Disabled, Several };

SelectedAction ActionOf(const TFrmQuillmere& window);
const char* ToString(SelectedAction action);
