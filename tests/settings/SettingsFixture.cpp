/*
 * Gives each settings test a fresh start and runs the application object through start and exit
 * inside the test process. SetUp prepares Application, StartProgram then creates the global
 * window, and ExitProgram runs the shut-down and returns the dialogs it met. ActionOf reduces the
 * four radio buttons to one value that tests can compare, and ToString names it.
 */
#include "tests/settings/SettingsFixture.h"

#include "tests/support/StoredSettings.h"

#include <windows.h>

std::string SettingsFilePath() {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path = exe;
    return path.substr(0, path.rfind('\\') + 1) + "quillmere.ini";
}

namespace {

void RemoveSettingsFile() {
    // DeleteFileA refuses a read-only file, and a test may have set that attribute. With no file
    // present both calls fail harmlessly.
    SetFileAttributesA(SettingsFilePath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(SettingsFilePath().c_str());
}

}  // namespace

void SettingsTest::SetUp() {
    RemoveSettingsFile();
    Application->Initialize();
    Application->SetShowMainForm(false);
    Application->SetTitle("Quillmere");
}

void SettingsTest::TearDown() {
    RemoveSettingsFile();
}

void SettingsTest::WriteSettingsFile(const std::string& text) {
    WriteWholeFile(SettingsFilePath(), text);
}

std::string SettingsTest::SettingsFileText() {
    return ReadWholeFile(SettingsFilePath());
}

std::string SettingsTest::StoredValue(const std::string& key) {
    const std::map<std::string, std::string> stored = StoredSettings(SettingsFilePath());
    auto found = stored.find(key);
    // Tells an absent key from one stored with an empty value.
    return found == stored.end() ? "(missing)" : found->second;
}

std::unique_ptr<TFrmQuillmere> SettingsTest::LoadedWindow() {
    auto window = std::make_unique<TFrmQuillmere>();
    window->LoadSettings();
    return window;
}

void SettingsTest::StartProgram() {
    // Has to be alive while the form is created, or a message box shown then would wait for a
    // user.
    DialogWatcher firstRunMessage;
    Application->CreateForm(FrmQuillmere);
}

std::vector<DialogRecord> SettingsTest::ExitProgram() {
    DialogWatcher watcher;
    // Asked for before Run, so the message loop ends instead of waiting for input.
    Application->Terminate();
    Application->Run();
    return watcher.dialogs();
}

SelectedAction ActionOf(const TFrmQuillmere& window) {
    // Collects all checked buttons instead of stopping at the first, so two at once show up as
    // Several.
    std::vector<SelectedAction> selected;
    if (window.RadButConvertSreenshots.Checked()) selected.push_back(SelectedAction::Convert);
    if (window.RadButCopyConvertSreenshots.Checked()) selected.push_back(SelectedAction::ConvertMove);
    if (window.RadButCopySreenshots.Checked()) selected.push_back(SelectedAction::Move);
    if (window.RadButDisabled.Checked()) selected.push_back(SelectedAction::Disabled);
    if (selected.empty()) return SelectedAction::None;
    return selected.size() == 1 ? selected[0] : SelectedAction::Several;
}

const char* ToString(SelectedAction action) {
    switch (action) {
    case SelectedAction::None: return "none";
    case SelectedAction::Convert: return "RadButConvertSreenshots";
    case SelectedAction::ConvertMove: return "RadButCopyConvertSreenshots";
    case SelectedAction::Move: return "RadButCopySreenshots";
    case SelectedAction::Disabled: return "RadButDisabled";
    case SelectedAction::Several: return "several";
    }
    return "?";
}
