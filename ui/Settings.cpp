#include "settings/IniFiles.h"
#include "sweep/FolderChecks.h"
#include "ui/FrmQuillmere.h"

#include <windows.h>

#include <string>

namespace {

constexpr char kSection[] = "Settings";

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
    EditUtSystemFolder.SetText(settings.ReadString(kSection, "UT System Folder", ""));
    EditCopyScreenshotsFolder.SetText(settings.ReadString(kSection, "Screenshot Folder", ""));
    SpinEditTimerInterVal.SetValue(settings.ReadInteger(kSection, "Timer", 250));
    TrackBarJpgCompression.SetPosition(settings.ReadInteger(kSection, "Compression", 25));
    ChkBoxStartupMinimized.SetChecked(settings.ReadBool(kSection, "Minimized", false));
    RadButConvertSreenshots.SetChecked(settings.ReadBool(kSection, "Convert", false));
    RadButCopyConvertSreenshots.SetChecked(settings.ReadBool(kSection, "Convertmove", false));
    RadButCopySreenshots.SetChecked(settings.ReadBool(kSection, "move", false));
    RadButDisabled.SetChecked(settings.ReadBool(kSection, "disable", true));
    FirstRun = settings.ReadBool(kSection, "firstrun", true);
}

// Every key is written, changed or not; the first write that fails ends the
// save with its error.
void TFrmQuillmere::SaveSettings() {
    TIniFile settings(SettingsFileName());
    settings.WriteString(kSection, "UT System Folder", EditUtSystemFolder.Text());
    settings.WriteString(kSection, "Screenshot Folder", EditCopyScreenshotsFolder.Text());
    settings.WriteInteger(kSection, "Timer", SpinEditTimerInterVal.Value());
    settings.WriteInteger(kSection, "Compression", TrackBarJpgCompression.Position());
    settings.WriteBool(kSection, "Minimized", ChkBoxStartupMinimized.Checked());
    settings.WriteBool(kSection, "Convert", RadButConvertSreenshots.Checked());
    settings.WriteBool(kSection, "Convertmove", RadButCopyConvertSreenshots.Checked());
    settings.WriteBool(kSection, "move", RadButCopySreenshots.Checked());
    settings.WriteBool(kSection, "disable", RadButDisabled.Checked());
    settings.WriteBool(kSection, "firstrun", FirstRun);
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
