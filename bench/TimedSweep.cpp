/*
 * Runs one RunSweep under a single stopwatch and splits its time by the steps reported through the
 * stepDone hook. A sweep that ends with a message or without the outcome Done throws, so its
 * figures are not returned.
 */
#include "bench/TimedSweep.h"

#include "base/AnsiText.h"
#include "bench/Timing.h"
#include "sweep/Sweep.h"

#include <stdexcept>

namespace {

double& FigureOf(SweepSteps& steps, SweepStep step) {
    switch (step) {
        case SweepStep::Lock: return steps.lock;
        case SweepStep::FolderChecks: return steps.folderChecks;
        case SweepStep::Leftovers: return steps.leftovers;
        case SweepStep::Listing: return steps.listing;
        // Leaves the switch for the return below, which gives the function a result on every path.
        case SweepStep::Screenshots: break;
    }
    return steps.screenshots;
}

}  // namespace

SweepSteps SweepSteps::PerShot(unsigned shots) const {
    SweepSteps per = *this;
    for (double* figure : {&per.lock, &per.folderChecks, &per.leftovers, &per.listing, &per.screenshots, &per.whole})
        *figure /= shots;
    return per;
}

SweepSteps TimedSweep(const std::string& gameFolder, const std::string& targetFolder, int quality) {
    SweepRequest request;
    request.action = SweepAction::ConvertAndMove;
    request.gameFolder = gameFolder;
    request.targetFolder = targetFolder;
    request.quality = static_cast<uint8_t>(quality);
    SweepSteps steps;
    SweepHooks hooks;
    Stopwatch whole;
    double stepStart = 0;
    hooks.stepDone = [&](SweepStep step) {
        const double now = whole.Milliseconds();
        // A step is charged with the time since the previous report: reports at 2 ms and 5 ms give
        // 2 and 3. Adding lets a step reported repeatedly build up a sum.
        FigureOf(steps, step) += now - stepStart;
        stepStart = now;
    };
    const SweepResult result = RunSweep(request, hooks);
    steps.whole = whole.Milliseconds();
    if (result.message) throw std::runtime_error("the sweep ended with: " + AnsiFromWide(result.message->text));
    if (result.outcome != SweepOutcome::Done) throw std::runtime_error("another copy held the sweep's lock");
    return steps;
}
