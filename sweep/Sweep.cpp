#include "sweep/Sweep.h"

#include "sweep/FolderChecks.h"
#include "sweep/Leftovers.h"
#include "sweep/SweepLock.h"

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
        hooks.busy(moving ? kMovingTip : kConvertingTip);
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
    run.keepGoing = hooks.keepGoing;
    run.workers = request.workers;
    const bool failed = WorkOnTheFilesFailed(request, hooks, run);
    result.report = std::move(run.report);
    result.message = SweepEndMessage(request.action, result.report, failed);
    return result;
}
