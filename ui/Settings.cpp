#include "settings/IniFiles.h"
#include "sweep/FolderChecks.h"
#include "ui/FrmQuillmere.h"
#include "ui/SettingsKeys.h"

#include <windows.h>

#include <string>

namespace {

// Beside the executable, never in the current folder: the program may be
// started from anywhere (a shortcut, the Startup folder).
std::string SettingsFileName() {
    std::string exe(MAX_PATH, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (length < exe.size()) {
            exe.resize(length);
            break;
        }
        exe.resize(exe.size() * 2);  // cut short: a path longer than MAX_PATH
    }
    return exe.substr(0, exe.find_last_of("\\:") + 1) + "quillmere.ini";
}

}  // namespace

// Each key goes to its control as soon as it is read. The radio buttons are
// set one after the other, so the last action key that reads true wins, and
// none is selected when all read false.
void TFrmQuillmere::LoadSettings() {
    TIniFile settings(SettingsFileName());
    EditUtSystemFolder.SetText(settings.ReadString(kSettingsSection, kKeyGameFolder, ""));
    EditCopyScreenshotsFolder.SetText(settings.ReadString(kSettingsSection, kKeyTargetFolder, ""));
    SpinEditTimerInterVal.SetValue(settings.ReadInteger(kSettingsSection, kKeyTimer, 250));
    TrackBarJpgCompression.SetPosition(settings.ReadInteger(kSettingsSection, kKeyCompression, 25));
    ChkBoxStartupMinimized.SetChecked(settings.ReadBool(kSettingsSection, kKeyMinimized, false));
    RadButConvertSreenshots.SetChecked(settings.ReadBool(kSettingsSection, kKeyConvert, false));
    RadButCopyConvertSreenshots.SetChecked(settings.ReadBool(kSettingsSection, kKeyConvertMove, false));
    RadButCopySreenshots.SetChecked(settings.ReadBool(kSettingsSection, kKeyMove, false));
    RadButDisabled.SetChecked(settings.ReadBool(kSettingsSection, kKeyDisable, true));
    FirstRun = settings.ReadBool(kSettingsSection, kKeyFirstRun, true);
}

// Every key is written, changed or not; the first write that fails ends the
// save with its error.
void TFrmQuillmere::SaveSettings() {
    TIniFile settings(SettingsFileName());
    settings.WriteString(kSettingsSection, kKeyGameFolder, EditUtSystemFolder.Text());
    settings.WriteString(kSettingsSection, kKeyTargetFolder, EditCopyScreenshotsFolder.Text());
    settings.WriteInteger(kSettingsSection, kKeyTimer, SpinEditTimerInterVal.Value());
    settings.WriteInteger(kSettingsSection, kKeyCompression, TrackBarJpgCompression.Position());
    settings.WriteBool(kSettingsSection, kKeyMinimized, ChkBoxStartupMinimized.Checked());
    settings.WriteBool(kSettingsSection, kKeyConvert, RadButConvertSreenshots.Checked());
    settings.WriteBool(kSettingsSection, kKeyConvertMove, RadButCopyConvertSreenshots.Checked());
    settings.WriteBool(kSettingsSection, kKeyMove, RadButCopySreenshots.Checked());
    settings.WriteBool(kSettingsSection, kKeyDisable, RadButDisabled.Checked());
    settings.WriteBool(kSettingsSection, kKeyFirstRun, FirstRun);
}

// A start minimized to the tray with folders that the chosen action cannot
// use would only lead to warnings, so the next start shows the window instead.
void TFrmQuillmere::FormDestroy(TObject*) {
    SweepAction chosen = ChosenAction();
    if (FindInvalidFolder(chosen, FolderNeedsOf(chosen), EditUtSystemFolder.Text(), EditCopyScreenshotsFolder.Text()) !=
        InvalidFolder::None) {
        ChkBoxStartupMinimized.SetChecked(false);
    }
    SaveSettings();
}
