#pragma once
// The soak: one Quillmere.exe, started as a user starts it and sent to the
// tray, through many cycles of the stand-in game. Each cycle is one run of
// the game and one sweep; a period of ten cycles mixes convert in place,
// convert and move, and move unconverted, sweeps with no screenshot and with
// several of mixed sizes, a failing screenshot answered from outside, a
// folder failure fixed in the folder picker, a left click on the icon, and
// the tray menu opened and closed. Every cycle's screenshots are checked:
// handled with their source gone, or still in the game folder after a
// failure.

#include "tests/soak/ProcessResources.h"

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace soak {

constexpr int kCyclesPerPeriod = 10;

struct SoakOptions {
    int cycles = 1000;  // after the warm-up
    int warmUp = 20;
    int recordEvery = 50;
    DWORD pollMs = 20;  // the interval the settings give the watch
};

struct SoakRecord {
    int cycle = 0;  // cycles after the warm-up
    ResourceCounts counts;
    double seconds = 0;  // since the program was started
};

// The screenshots of all cycles.
struct Tally {
    long written = 0;           // by the game, and the failing ones placed beside them
    long converted = 0;
    long moved = 0;
    long leftAfterFailure = 0;  // still in the game folder after a failed sweep or folder check
};

struct SoakResult {
    std::vector<SoakRecord> records;
    Tally tally;
    std::string howMeasured;
    int cyclesDone = 0;   // warm-up included
    std::string failure;  // what went wrong, empty when every cycle went as expected
};

// Progress goes to log, one line per record.
SoakResult RunSoak(const SoakOptions& options, std::ostream& log);

}  // namespace soak
