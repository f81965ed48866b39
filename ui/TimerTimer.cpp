#include "sweep/FolderChecks.h"
#include "sweep/ShotNames.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepLock.h"
#include "ui/FrmQuillmere.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";

constexpr char kConvertingTip[] = "Converting Screenshots";
constexpr char kMovingTip[] = "Moving Screenshots";

constexpr char kWarningCaption[] = "Warning";
constexpr UINT kWarningFlags = MB_OK | MB_ICONINFORMATION;
constexpr char kGameFolderMessage[] =
    "The UT System folder isn't valid anymore!\rPlease respecify a valid UT System directory!";
constexpr char kTargetFolderMessage[] =
    "The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To Screenshot directory!";
constexpr char kConversionMessage[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough Disk Space or "
    "that file isn't in use!";
constexpr char kMoveMessage[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for diskspace and see "
    "if file isn't in use!";

enum class SweepOutcome { Done, AnotherCopySweeps, GameFolderInvalid, TargetFolderInvalid, Failed };

// Wine's tray delivers a click with a sent message, which the sweep's own
// Shell_NotifyIconA call would handle in the middle of the sweep, the lock
// held: the tray callback does nothing while this guard lives.
class SweepingGuard {
public:
    explicit SweepingGuard(bool& Sweeping) : sweeping_(Sweeping) { sweeping_ = true; }
    ~SweepingGuard() { sweeping_ = false; }
    SweepingGuard(const SweepingGuard&) = delete;
    SweepingGuard& operator=(const SweepingGuard&) = delete;

private:
    bool& sweeping_;
};

// The sweep event up to its message: under the lock, which goes before any
// box opens, so that a copy whose box waits for the user blocks no other.
// A screenshot whose own source fails stays and the sweep goes on; a failure
// of the output side, or whatever else goes wrong inside a sweep (running out
// of memory included), ends it here, after the search and the picture in
// hand have been released.
SweepOutcome SweepUnderLock(TFrmQuillmere& Form, SweepAction Action, const std::string& GameFolder,
                            const std::string& TargetFolder) {
    SweepLock lock = TakeSweepLock();
    if (lock.heldByAnotherCopy) return SweepOutcome::AnotherCopySweeps;
    switch (FindInvalidFolder(Action, FolderNeedsOf(Action), GameFolder, TargetFolder)) {
        case InvalidFolder::GameFolder: return SweepOutcome::GameFolderInvalid;
        case InvalidFolder::TargetFolder: return SweepOutcome::TargetFolderInvalid;
        case InvalidFolder::None: break;
    }
    // Every action that works on files works on the game folder's.
    if (!FolderNeedsOf(Action).gameFolder) return SweepOutcome::Done;

    SweepingGuard sweeping(Form.Sweeping);
    bool moving = Action == SweepAction::MoveUnconverted;
    const std::string& outputFolder = Action == SweepAction::ConvertInPlace ? GameFolder : TargetFolder;
    try {
        RecoverLeftovers({outputFolder});
        // Listed under the lock: what another copy swept before is gone.
        std::vector<Screenshot> screenshots = ListScreenshots(GameFolder);
        if (screenshots.empty()) return SweepOutcome::Done;
        Form.ModifyTrayIcon(Form.ImgIconConverting, moving ? kMovingTip : kConvertingTip);
        SweepRun run;
        if (moving) {
            MoveScreenshots(screenshots, outputFolder, run);
        } else {
            // Read once per sweep: no message is handled until it ends, so
            // the track bar cannot move meanwhile.
            auto quality = static_cast<uint8_t>(100 - Form.TrackBarJpgCompression.Position());
            ConvertScreenshots(screenshots, outputFolder, quality, run);
        }
        bool failed = !run.report.stayed.empty();
        Form.ModifyTrayIcon(Form.imgIconEnabled, kTrayIconTip);
        // The screenshots that failed on their own are told of once, now.
        return failed ? SweepOutcome::Failed : SweepOutcome::Done;
    } catch (...) {
        Form.ModifyTrayIcon(Form.imgIconEnabled, kTrayIconTip);
        return SweepOutcome::Failed;
    }
}

// Cleared before the box: a tick in its modal loop then starts no second
// sweep over the same files.
void SweepFailed(TFrmQuillmere& Form, const char* Message) {
    Form.GameWasRunning = false;
    Application->MessageBox(Message, kWarningCaption, kWarningFlags);
}

// The timer stays stopped until the window is closed with valid folders again.
void FolderFailed(TFrmQuillmere& Form, const char* Message) {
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
    if (FindWindowA(kGameWindowClass, nullptr)) {
        GameWasRunning = true;
        return;
    }
    if (!GameWasRunning) return;

    SweepAction action = ChosenAction();
    switch (SweepUnderLock(*this, action, EditUtSystemFolder.Text(), EditCopyScreenshotsFolder.Text())) {
        case SweepOutcome::Done: break;
        // GameWasRunning stays: a later tick sweeps once the other copy is done.
        case SweepOutcome::AnotherCopySweeps: return;
        case SweepOutcome::GameFolderInvalid: return FolderFailed(*this, kGameFolderMessage);
        case SweepOutcome::TargetFolderInvalid: return FolderFailed(*this, kTargetFolderMessage);
        case SweepOutcome::Failed:
            return SweepFailed(*this,
                               action == SweepAction::MoveUnconverted ? kMoveMessage : kConversionMessage);
    }
    GameWasRunning = false;
}
