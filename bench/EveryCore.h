#pragma once
// Table 9, a backlog on every core: the program's own sweep, converting in
// place, over the backlog's sets of screenshots with one worker, two, four
// and one per core, each run in a fresh process for its peak memory, beside
// the same job in one native process and ImageMagick's convert file by file
// (bench/native). scripts/bench.sh runs them all by turns, round after round,
// on the same files, and gathers their lines for the report.

#include <string>

inline constexpr char kEveryCoreSweepArgument[] = "--every-core-sweep";
inline constexpr char kEveryCoreReportArgument[] = "--every-core-report";

// The child's side: the screenshots of the folder set copied into work's game
// folder (bitmaps, and PNGs into its Screenshots folder), flushed, and swept
// with that many workers, "per-core" for the program's own choice. Prints
// "<milliseconds per screenshot> <peak working set above the start, bytes>
// <workers>".
int SweepOnEveryCoreAndRecord(const std::string& set, const std::string& workers, const std::string& work);

// Prints table 9 from the lines that bench.sh gathered in resultsPath, one a
// run: "<set> <runner> <milliseconds per screenshot> <peak bytes> [<workers>]",
// the runner being 1, 2, 4, per-core, native or imagemagick.
int ReportEveryCore(const std::string& resultsPath);
