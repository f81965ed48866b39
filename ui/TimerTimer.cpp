#include "sweep/FolderChecks.h"
#include "sweep/ShotNames.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepLock.h"
#include "sweep/SweepMessages.h"
#include "ui/FrmQuillmere.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";

constexpr char kConvertingTip[] = "Converting Screenshots";
constexpr char kMovingTip[] = "Moving Screenshots";

constexpr wchar_t kWarningCaption[] = L"Warning";
constexpr UINT kWarningFlags = MB_OK | MB_ICONINFORMATION;
constexpr wchar_t kGameFolderMessage[] =
    L"The UT System folder isn't valid anymore!\rPlease respecify a valid UT System directory!";
constexpr wchar_t kGameFolderTooLongMessage[] =
    L"The UT System folder's path is too long!\rPlease respecify a valid UT System directory!";
constexpr wchar_t kTargetFolderMessage[] =
    L"The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To Screenshot directory!";
constexpr wchar_t kTargetFolderTooLongMessage[] =
    L"The Copy Screenshots to folder's path is longer than 240 characters!\r"
    L"Please respecify a valid Copy To Screenshot directory!";
constexpr wchar_t kTargetIsGameFolderMessage[] =
    L"The Copy Screenshots to folder is the UT System folder itself!\r"
    L"Screenshots moved there unconverted would be moved again after every game.\r"
    L"Please respecify a valid Copy To Screenshot directory!";
constexpr wchar_t kTargetIsScreenshotsFolderMessage[] =
    L"The Copy Screenshots to folder is the UT System folder's Screenshots folder!\r"
    L"Screenshots moved there unconverted would be moved again after every game.\r"
    L"Please respecify a valid Copy To Screenshot directory!";

enum class SweepOutcome { Done, AnotherCopySweeps, FolderInvalid };

const wchar_t* FolderMessage(InvalidFolder Invalid) {
    switch (Invalid) {
        case InvalidFolder::GameFolder: return kGameFolderMessage;
        case InvalidFolder::GameFolderTooLong: return kGameFolderTooLongMessage;
        case InvalidFolder::TargetFolder: return kTargetFolderMessage;
        case InvalidFolder::TargetFolderTooLong: return kTargetFolderTooLongMessage;
        case InvalidFolder::TargetIsGameFolder: return kTargetIsGameFolderMessage;
        case InvalidFolder::TargetIsScreenshotsFolder: return kTargetIsScreenshotsFolderMessage;
        case InvalidFolder::None: break;
    }
    return L"";
}

// Sent messages are handled inside the sweep: Wine's tray delivers a click
// with one, even inside the sweep's own Shell_NotifyIconA call, and the sweep
// lets them through between screenshots. The tray callback, and a tick that
// a box opened there would deliver, do nothing while this guard lives.
class SweepingGuard {
public:
    explicit SweepingGuard(bool& Sweeping) : sweeping_(Sweeping) { sweeping_ = true; }
    ~SweepingGuard() { sweeping_ = false; }
    SweepingGuard(const SweepingGuard&) = delete;
    SweepingGuard& operator=(const SweepingGuard&) = delete;

private:
    bool& sweeping_;
};

// Between screenshots the messages sent to the program's windows are handled:
// the session's end cannot wait for a long sweep. WM_ENDSESSION destroys the
// forms, saving the settings, and ends the process right there, with the
// sweep's frame below; between screenshots nothing is half written, and the
// lock goes with the process. Posted messages, the user's input among them,
// wait for the sweep's end. A program that is ending sweeps no further.
bool LetSentMessagesThrough() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    return !Application->Terminated();
}

// Every folder a sweep writes to, where a killed copy may have left its work:
// the target folder too, when it is an existing folder, whatever the action.
std::vector<std::string> FoldersWrittenTo(const std::string& GameFolder, const std::string& TargetFolder) {
    std::vector<std::string> folders = {GameFolder, ScreenshotsFolderOf(GameFolder)};
    if (IsValidTargetFolder(TargetFolder)) folders.push_back(TargetFolder);
    return folders;
}

// The sweep event up to its message: under the lock, which goes before any
// box opens, so that a copy whose box waits for the user blocks no other.
// A screenshot whose own source fails stays and the sweep goes on; a failure
// of the output side, or whatever else goes wrong inside a sweep (running out
// of memory included), ends it here, after the picture in hand has been
// released. Message: what the sweep ends with, told once the lock is gone.
SweepOutcome SweepUnderLock(TFrmQuillmere& Form, SweepAction Action, const std::string& GameFolder,
                            const std::string& TargetFolder, InvalidFolder& Invalid,
                            std::optional<SweepMessage>& Message) {
    SweepLock lock = TakeSweepLock();
    if (lock.heldByAnotherCopy) return SweepOutcome::AnotherCopySweeps;
    Invalid = FindInvalidFolder(Action, FolderNeedsOf(Action), GameFolder, TargetFolder);
    if (Invalid != InvalidFolder::None) return SweepOutcome::FolderInvalid;
    // Every action that works on files works on the game folder's.
    if (!FolderNeedsOf(Action).gameFolder) return SweepOutcome::Done;

    SweepingGuard sweeping(Form.Sweeping);
    bool moving = Action == SweepAction::MoveUnconverted;
    SweepRun run;
    run.keepGoing = &LetSentMessagesThrough;
    bool outputFailed = false;
    try {
        RecoverLeftovers(FoldersWrittenTo(GameFolder, TargetFolder));
        // Listed under the lock: what another copy swept before is gone.
        std::vector<Screenshot> screenshots = ListScreenshots(GameFolder);
        if (screenshots.empty()) return SweepOutcome::Done;
        Form.ModifyTrayIcon(Form.ImgIconConverting, moving ? kMovingTip : kConvertingTip);
        if (moving) {
            MoveScreenshots(screenshots, TargetFolder, run);
        } else {
            // Read once: one quality serves the whole sweep.
            auto quality = static_cast<uint8_t>(100 - Form.TrackBarJpgCompression.Position());
            std::optional<std::string> targetFolder;
            if (Action == SweepAction::ConvertAndMove) targetFolder = TargetFolder;
            ConvertScreenshots(screenshots, targetFolder, quality, run);
        }
    } catch (...) {
        outputFailed = true;
    }
    Form.ModifyTrayIcon(Form.imgIconEnabled, kTrayIconTip);
    Message = SweepEndMessage(Action, run.report, outputFailed);
    return SweepOutcome::Done;
}

// Cleared before the box: a tick in its modal loop then starts no second
// sweep over the same files.
void SweepFailed(TFrmQuillmere& Form, const SweepMessage& Message) {
    Form.GameWasRunning = false;
    Application->MessageBox(Message.text, Message.caption, kWarningFlags);
}

// The timer stays stopped until the window is closed with valid folders again.
void FolderFailed(TFrmQuillmere& Form, const wchar_t* Message) {
    Form.Timer.SetEnabled(false);
    Form.DeleteTrayIcon();
    Form.Show();
    Application->MessageBox(Message, kWarningCaption, kWarningFlags);
    Form.GameWasRunning = false;
}

}  // namespace

SweepAction TFrmQuillmere::ChosenAction() {
    if (RadButConvertSreenshots.Checked()) return SweepAction::ConvertInPlace;
    if (RadButCopyConvertSreenshots.Checked()) return SweepAction::ConvertAndMove;
    if (RadButCopySreenshots.Checked()) return SweepAction::MoveUnconverted;
    if (RadButDisabled.Checked()) return SweepAction::DoNothing;
    return SweepAction::NoneChosen;
}

// The form's name for the numbering, whose home (and tests) are NextShotPath's in sweep/ShotNames.
std::string TFrmQuillmere::NextShotFileName(const std::string& Folder, const std::string& Extension) {
    return NextShotPath(Folder, Extension);
}

void TFrmQuillmere::TimerTimer(TObject*) {
    if (Sweeping) return;
    if (FindWindowA(kGameWindowClass, nullptr)) {
        GameWasRunning = true;
        return;
    }
    if (!GameWasRunning) return;

    InvalidFolder invalid = InvalidFolder::None;
    std::optional<SweepMessage> message;
    switch (SweepUnderLock(*this, ChosenAction(), EditUtSystemFolder.Text(), EditCopyScreenshotsFolder.Text(),
                           invalid, message)) {
        case SweepOutcome::Done:
            if (message) return SweepFailed(*this, *message);
            break;
        // GameWasRunning stays: a later tick sweeps once the other copy is done.
        case SweepOutcome::AnotherCopySweeps: return;
        case SweepOutcome::FolderInvalid: return FolderFailed(*this, FolderMessage(invalid));
    }
    GameWasRunning = false;
}
