#pragma once
// The program's own sweep, RunSweep, with a stopwatch at each step it
// reports: what the time of a real sweep is made of.

#include <string>

// Milliseconds of one sweep, step by step.
struct SweepSteps {
    double lock = 0;
    double folderChecks = 0;
    double leftovers = 0;
    double listing = 0;
    double screenshots = 0;
    double whole = 0;  // RunSweep, timed around it

    SweepSteps PerShot(unsigned shots) const;
};

// Converts every screenshot of gameFolder into targetFolder at quality, as
// the program's convert and move does. Fails with the sweep's message, or
// when another copy held the lock.
SweepSteps TimedSweep(const std::string& gameFolder, const std::string& targetFolder, int quality);
