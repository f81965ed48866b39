// TimerTimer: the game watch, and the form's side of the sweep it starts.

#include "sweep/Sweep.h"
#include "ui/FrmQuillmere.h"

#include <cstdint>
#include <string>

namespace {

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";

constexpr UINT kWarningFlags = MB_OK | MB_ICONINFORMATION;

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

// The sweep of the options as the controls hold them now, the tray showing
// it busy. It returns before any box opens.
SweepResult SweepAsChosen(TFrmQuillmere& Form) {
    SweepRequest request;
    request.action = Form.ChosenAction();
    request.gameFolder = Form.EditUtSystemFolder.Text();
    request.targetFolder = Form.EditCopyScreenshotsFolder.Text();
    // Read once: one quality serves the whole sweep.
    request.quality = static_cast<uint8_t>(100 - Form.TrackBarJpgCompression.Position());
    request.namedOnce = &Form.ScreenshotsNamedOnce;
    SweepHooks hooks;
    hooks.keepGoing = &LetSentMessagesThrough;
    hooks.busy = [&Form](const std::string& Tip) { Form.ModifyTrayIcon(Form.ImgIconConverting, Tip); };
    hooks.progress = hooks.busy;
    hooks.idle = [&Form] { Form.ModifyTrayIcon(Form.imgIconEnabled, kTrayIconTip); };
    SweepingGuard sweeping(Form.Sweeping);
    return RunSweep(request, hooks);
}

// Cleared before the box: a tick in its modal loop then starts no second
// sweep over the same files.
void SweepFailed(TFrmQuillmere& Form, const SweepMessage& Message) {
    Form.GameWasRunning = false;
    Application->MessageBox(Message.text, Message.caption, kWarningFlags);
}

// The timer stays stopped until the window is closed with valid folders again.
void FolderFailed(TFrmQuillmere& Form, const SweepMessage& Message) {
    Form.Timer.SetEnabled(false);
    Form.DeleteTrayIcon();
    Form.Show();
    Application->MessageBox(Message.text, Message.caption, kWarningFlags);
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

void TFrmQuillmere::TimerTimer(TObject*) {
    if (Sweeping) return;
    if (FindWindowA(kGameWindowClass, nullptr)) {
        GameWasRunning = true;
        return;
    }
    if (!GameWasRunning) return;

    SweepResult result = SweepAsChosen(*this);
    switch (result.outcome) {
        case SweepOutcome::Done:
            if (result.message) return SweepFailed(*this, *result.message);
            break;
        // GameWasRunning stays: a later tick sweeps once the other copy is done.
        case SweepOutcome::AnotherCopySweeps: return;
        case SweepOutcome::FolderInvalid: return FolderFailed(*this, *result.message);
    }
    GameWasRunning = false;
}
