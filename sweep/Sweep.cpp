#include "sweep/Sweep.h"

#include "sweep/FolderChecks.h"
#include "sweep/Leftovers.h"
#include "sweep/SweepLock.h"

#include <chrono>
#include <utility>
#include <vector>

namespace {

constexpr char kConvertingTip[] = "Converting Screenshots";
constexpr char kMovingTip[] = "Moving Screenshots";

// Every folder a sweep writes to, where a killed copy may have left its work:
// the target folder too, when it is an existing folder, whatever the action.
std::vector<std::string> FoldersWrittenTo(const std::string& gameFolder, const std::string& targetFolder) {
    std::vector<std::string> folders = {gameFolder, ScreenshotsFolderOf(gameFolder)};
    if (IsValidTargetFolder(targetFolder)) folders.push_back(targetFolder);
    return folders;
}

// The busy tip with how far the sweep is: the screenshots of its report
// (done or stayed) of all it listed. A sweep of thousands of small ones
// passes several a millisecond, so the tip follows by time, not by count.
class ProgressTip {
public:
    ProgressTip(const char* doing, size_t listed, const SweepHooks& hooks)
        : doing_(doing), listed_(listed), hooks_(hooks) {}

    void Start() {
        shownAt_ = std::chrono::steady_clock::now();
        hooks_.busy(Tip(0));
    }

    void Update(size_t handled) {
        if (handled == shown_) return;
        // Under Wine GetTickCount64 falls far behind; the performance
        // counter keeps up.
        const auto now = std::chrono::steady_clock::now();
        if (now - shownAt_ < kProgressInterval) return;
        shown_ = handled;
        shownAt_ = now;
        hooks_.progress(Tip(handled));
    }

private:
    std::string Tip(size_t handled) const {
        return std::string(doing_) + ": " + std::to_string(handled) + " of " + std::to_string(listed_);
    }

    const char* doing_;
    size_t listed_;
    const SweepHooks& hooks_;
    size_t shown_ = 0;
    std::chrono::steady_clock::time_point shownAt_;
};

// Whether a failure ended the work.
bool WorkOnTheFilesFailed(const SweepRequest& request, const SweepHooks& hooks, SweepRun& run) {
    const bool moving = request.action == SweepAction::MoveUnconverted;
    bool failed = false;
    try {
        RecoverLeftovers(FoldersWrittenTo(request.gameFolder, request.targetFolder));
        hooks.stepDone(SweepStep::Leftovers);
        // Listed under the lock: what another copy swept before is gone.
        std::vector<Screenshot> screenshots = ListScreenshots(request.gameFolder);
        hooks.stepDone(SweepStep::Listing);
        if (screenshots.empty()) return false;
        ProgressTip progress(moving ? kMovingTip : kConvertingTip, screenshots.size(), hooks);
        progress.Start();
        run.keepGoing = [&] {
            progress.Update(run.report.done + run.report.stayed.size());
            return hooks.keepGoing();
        };
        if (moving) {
            MoveScreenshots(screenshots, request.targetFolder, run);
        } else {
            std::optional<std::string> targetFolder;
            if (request.action == SweepAction::ConvertAndMove) targetFolder = request.targetFolder;
            ConvertScreenshots(screenshots, targetFolder, request.quality, run);
        }
        hooks.stepDone(SweepStep::Screenshots);
    } catch (...) {
        failed = true;
    }
    hooks.idle();
    return failed;
}

}  // namespace

SweepResult RunSweep(const SweepRequest& request, const SweepHooks& hooks) {
    SweepResult result;
    SweepLock lock = TakeSweepLock();
    if (lock.heldByAnotherCopy) {
        result.outcome = SweepOutcome::AnotherCopySweeps;
        return result;
    }
    hooks.stepDone(SweepStep::Lock);
    const FolderNeeds needs = FolderNeedsOf(request.action);
    InvalidFolder invalid = FindInvalidFolder(request.action, needs, request.gameFolder, request.targetFolder);
    hooks.stepDone(SweepStep::FolderChecks);
    if (invalid != InvalidFolder::None) {
        result.outcome = SweepOutcome::FolderInvalid;
        result.message = FolderWarning(invalid);
        return result;
    }
    // Every action that works on files works on the game folder's.
    if (!needs.gameFolder) return result;

    SweepRun run;
    run.workers = request.workers;
    const bool failed = WorkOnTheFilesFailed(request, hooks, run);
    result.report = std::move(run.report);
    SweepReport told = result.report;
    if (request.namedOnce && !told.stoppedEarly)
        told.stayed = request.namedOnce->ToName(request.gameFolder, result.report.stayed, !failed);
    result.message =
        SweepEndMessage(request.action, told, failed, result.report.stayed.size() - told.stayed.size());
    return result;
}
