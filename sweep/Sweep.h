#pragma once
// One sweep, in its order: the lock between copies, the folder checks, what
// killed copies left, the listing, converting or moving, and the message it
// ends with. The form, the benchmark and the tests all sweep through
// RunSweep; what the form must do meanwhile comes in through the hooks.

#include "sweep/SweepAction.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepMessages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The options, read once as the sweep starts.
struct SweepRequest {
    SweepAction action = SweepAction::NoneChosen;
    std::string gameFolder;
    std::string targetFolder;
    uint8_t quality = 75;  // of the JPEG outputs: 100 minus the compression (25 by default)
    // Screenshots converted at once (SweepRun): the form leaves it at one per
    // core; the benchmark and the tests set it.
    unsigned workers = OneWorkerPerCore();
    // The caller's memory of what earlier sweeps named, kept across its
    // sweeps; none: each message names every screenshot that stayed.
    NamedOnce* namedOnce = nullptr;
};

// The steps of a sweep, in their order.
enum class SweepStep { Lock, FolderChecks, Leftovers, Listing, Screenshots };

// How often at most the busy tip tells how far the sweep is: each time is a
// call into the shell's tray.
inline constexpr std::chrono::milliseconds kProgressInterval{250};

// Each hook runs on the sweep's own thread, inside RunSweep.
struct SweepHooks {
    // After each screenshot, and while the sweep waits for a writer or for
    // the worker that converts the next; false stops the sweep before the
    // next screenshot.
    std::function<bool()> keepGoing = [] { return true; };
    // Busy from the first screenshot on, with a tip that says what the sweep
    // does and how far it is ("Converting Screenshots: 0 of 3000"). Idle once
    // the work has ended: after the last screenshot, and after any failure of
    // the work, even one before busy was called; not when there was no
    // screenshot.
    std::function<void(const std::string& tip)> busy = [](const std::string&) {};
    // The busy tip again as the screenshots done or stayed add up
    // ("Converting Screenshots: 120 of 3000"), at most once per
    // kProgressInterval, the first not before one has passed since busy.
    std::function<void(const std::string& tip)> progress = [](const std::string&) {};
    std::function<void()> idle = [] {};
    // As each step that ran is done: a stopwatch's.
    std::function<void(SweepStep)> stepDone = [](SweepStep) {};
};

enum class SweepOutcome {
    Done,               // whatever was swept: the message, if any, tells what stayed or failed
    AnotherCopySweeps,  // nothing was touched and the sweep is still owed
    FolderInvalid,      // nothing was touched; the message is the folder's warning
};

struct SweepResult {
    SweepOutcome outcome = SweepOutcome::Done;
    std::optional<SweepMessage> message;
    SweepReport report;
};

// The lock is held for the whole call and is gone when it returns, so a
// copy whose message waits for the user blocks no other copy. A screenshot
// whose own source fails stays and the sweep goes on; a failure of the
// output side, or whatever else goes wrong while the files are worked on
// (running out of memory included), ends the work with the action's warning,
// after the picture in hand has been released.
SweepResult RunSweep(const SweepRequest& request, const SweepHooks& hooks);
