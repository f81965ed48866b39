#include "sweep/FolderChecks.h"
#include "ui/FrmQuillmere.h"

#include <algorithm>
#include <string>

namespace {

constexpr wchar_t kFirstRunMessage[] =
    L"This is the first time you run the program\rPlease take the time to fill in the options!";
constexpr wchar_t kGameFolderQuestion[] =
    L"The UT System folder is not valid!\rDo you want to Specify a valid UT System directory?\r"
    L"Answer Yes to respecify, answer no to quit the program";
constexpr wchar_t kGameFolderTooLongQuestion[] =
    L"The UT System folder's path is longer than 238 characters!\rDo you want to Specify a valid UT System directory?\r"
    L"Answer Yes to respecify, answer no to quit the program";
constexpr wchar_t kTargetFolderQuestion[] =
    L"The screenshots folder does not exist!\rDo you want to Specify a valid screenshot directory?\r"
    L"Answer Yes to respecify, answer no to quit the program";
constexpr wchar_t kTargetFolderTooLongQuestion[] =
    L"The screenshots folder's path is longer than 240 characters!\r"
    L"Do you want to Specify a valid screenshot directory?\rAnswer Yes to respecify, answer no to quit the program";
constexpr wchar_t kTargetIsGameFolderQuestion[] =
    L"The screenshots folder is the UT System folder itself!\r"
    L"Screenshots moved there unconverted would be moved again after every game.\r"
    L"Do you want to Specify a valid screenshot directory?\rAnswer Yes to respecify, answer no to quit the program";
constexpr wchar_t kTargetIsScreenshotsFolderQuestion[] =
    L"The screenshots folder is the UT System folder's Screenshots folder!\r"
    L"Screenshots moved there unconverted would be moved again after every game.\r"
    L"Do you want to Specify a valid screenshot directory?\rAnswer Yes to respecify, answer no to quit the program";

const wchar_t* FolderQuestion(InvalidFolder Invalid) {
    switch (Invalid) {
        case InvalidFolder::GameFolder: return kGameFolderQuestion;
        case InvalidFolder::GameFolderTooLong: return kGameFolderTooLongQuestion;
        case InvalidFolder::TargetFolder: return kTargetFolderQuestion;
        case InvalidFolder::TargetFolderTooLong: return kTargetFolderTooLongQuestion;
        case InvalidFolder::TargetIsGameFolder: return kTargetIsGameFolderQuestion;
        case InvalidFolder::TargetIsScreenshotsFolder: return kTargetIsScreenshotsFolderQuestion;
        case InvalidFolder::None: break;
    }
    return L"";
}

// Yes keeps the window open so the user can pick the folder; any other
// answer ends the program.
void AskToRespecifyOrQuit(const wchar_t* Question) {
    if (Application->MessageBox(Question, L"Warning", MB_ICONQUESTION | MB_YESNO) != IDYES) Application->Terminate();
}

}  // namespace

void TFrmQuillmere::FormCreate(TObject*) {
    FillTrayIconData();
    LoadSettings();
    GameWasRunning = false;
    editJpgCompression.SetText(std::to_string(TrackBarJpgCompression.Position()));

    if (ChkBoxStartupMinimized.Checked()) {
        AddTrayIcon(ChosenAction() == SweepAction::DoNothing ? ImgIconDisabled : imgIconEnabled);
        // Polls at the design interval: the stored one is taken only when
        // the window is closed.
        Timer.SetEnabled(true);
    } else {
        Show();
    }

    if (FirstRun) {
        Application->MessageBox(kFirstRunMessage, L"First Run", MB_ICONINFORMATION);
        FirstRun = false;
    }
}

void TFrmQuillmere::FormClose(TObject*, TCloseAction& Action) {
    Action = TCloseAction::caNone;

    SweepAction chosen = ChosenAction();
    if (chosen == SweepAction::DoNothing) {
        AddTrayIcon(ImgIconDisabled);
        Hide();
        return;
    }

    // A number typed and not yet brought into range (the focus still in the
    // field) would give a timer that never ticks (0) or ticks after weeks (a
    // negative number taken as unsigned), so it is clamped here.
    Timer.SetInterval(static_cast<UINT>(std::clamp(SpinEditTimerInterVal.Value(), SpinEditTimerInterVal.MinValue(),
                                                   SpinEditTimerInterVal.MaxValue())));

    // The game folder is asked for whatever the action, none chosen included.
    InvalidFolder invalid =
        FindInvalidFolder(chosen, {.gameFolder = true, .targetFolder = FolderNeedsOf(chosen).targetFolder},
                          EditUtSystemFolder.Text(), EditCopyScreenshotsFolder.Text());
    if (invalid != InvalidFolder::None) return AskToRespecifyOrQuit(FolderQuestion(invalid));

    Hide();
    AddTrayIcon(imgIconEnabled);
    Timer.SetEnabled(true);
}
