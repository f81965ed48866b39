/*
 * Measures one sweep over a backlog of screenshots, and turns the gathered lines of many runs into
 * tables. SweepOnEveryCoreAndRecord builds a fresh game folder, sweeps it and prints one line of
 * figures. ReportEveryCore reads lines that carry a set and a runner in front of such figures,
 * groups them, and prints medians, paired ratios and targets. Only this text format links the two,
 * so the order of the printed fields must stay the order in which they are parsed.
 */
#include "bench/EveryCore.h"

#include "bench/Files.h"
#include "bench/PeakMemory.h"
#include "bench/TextTable.h"
#include "bench/Timing.h"
#include "base/ScopedWin.h"
#include "sweep/Sweep.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kQuality = 75;
constexpr double kMiB = 1024.0 * 1024.0;
// On four cores or more: four workers at least 3x as fast as one, one per
// core at most 0.4 of the native process's time; on fewer, one per core no
// slower than one.
constexpr double kFourWorkersSpeedUp = 3.0;
constexpr double kEveryCorePerNative = 0.4;
constexpr double kEveryCorePerOne = 1.0;

void CopyFlushed(const std::string& from, const std::string& to) {
    // TRUE makes the copy fail if the target exists, so no file is replaced unnoticed.
    if (!CopyFileA(from.c_str(), to.c_str(), TRUE)) throw std::runtime_error("cannot copy " + from);
    // FlushFileBuffers needs a handle with write access. Flushing here keeps the copy's pending
    // writes out of the sweep timed later.
    ScopedHandle copy(CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!copy || !FlushFileBuffers(copy.get())) throw std::runtime_error("cannot flush " + to);
}

// The figures of one line of results; workers stays 0 when the line has none.
struct Run {
    double milliseconds = 0;
    double peakBytes = 0;
    unsigned workers = 0;
};

}  // namespace

int SweepOnEveryCoreAndRecord(const std::string& set, const std::string& workers, const std::string& work) {
    const std::string game = work + "\\game";
    const std::string screenshots = game + "\\Screenshots";
    // Clears what an interrupted run left behind: CreateDirectoryA and CopyFlushed both fail on
    // something that already exists.
    RemoveTree(game);
    if (!CreateDirectoryA(game.c_str(), nullptr) || !CreateDirectoryA(screenshots.c_str(), nullptr))
        throw std::runtime_error("cannot make " + screenshots);
    WriteFileToDisk(game + "\\UnrealTournament.exe", "");
    int count = 0;
    for (const std::string& name : SortedNames(set)) {
        // The comparison is case-sensitive, and a name that is nothing but the extension does not
        // count as a PNG.
        const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        CopyFlushed(set + "\\" + name, (png ? screenshots : game) + "\\" + name);
        ++count;
    }

    SweepRequest request;
    request.action = SweepAction::ConvertInPlace;
    request.gameFolder = game;
    request.quality = kQuality;
    // For "per-core" the request keeps its default; other text must be a number, or std::stoul
    // throws.
    if (workers != "per-core") request.workers = static_cast<unsigned>(std::stoul(workers));
    // Read after the copying, so memory already in use then is taken off the peak. The peak itself
    // covers the whole life of the process, which is why each measurement needs a process of its
    // own.
    const MemoryCounters before = ReadMemoryCounters();
    SweepResult result;
    const double milliseconds = Milliseconds([&] { result = RunSweep(request, {}); });
    const MemoryCounters after = ReadMemoryCounters();
    // The time is divided by count below, so a sweep that converted fewer pictures would give a
    // false figure per screenshot.
    if (result.message || result.report.done != count)
        throw std::runtime_error("the sweep did not convert every screenshot of " + set);

    std::printf("%.3f %.0f %u\n", milliseconds / count,
                static_cast<double>(after.peakWorkingSet) - static_cast<double>(before.workingSet), request.workers);
    RemoveTree(game);
    return 0;
}

int ReportEveryCore(const std::string& resultsPath) {
    // By set, in the order the sets came, then by runner, run by run.
    std::vector<std::string> sets;
    // The map sorts by name, so the vector beside it is what keeps the order of arrival. Each
    // inner vector is in line order, which the ratios below take as the order of the rounds.
    std::map<std::string, std::map<std::string, std::vector<Run>>> runs;
    std::istringstream lines(ReadWholeFile(resultsPath));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string set, runner;
        Run run;
        // Blank lines and lines without the four leading fields are skipped. The worker count is
        // read apart from them because it may be absent.
        if (!(fields >> set >> runner >> run.milliseconds >> run.peakBytes)) continue;
        fields >> run.workers;
        if (!runs.count(set)) sets.push_back(set);
        runs[set][runner].push_back(run);
    }
    // A set that no reference converts (the large one among small ones) has
    // its own table.
    std::vector<std::string> alone;
    // The predicate also files each set it removes in alone. Looking up a missing runner adds an
    // empty vector, which counts as no runs.
    std::erase_if(sets, [&](const std::string& set) {
        if (!runs[set]["native"].empty()) return false;
        alone.push_back(set);
        return true;
    });
    if (sets.empty()) throw std::runtime_error("no backlog runs in " + resultsPath);

    // figure points to a member of Run, so one function serves both times and peaks.
    auto median = [](const std::vector<Run>& all, double Run::*figure) {
        std::vector<double> values;
        for (const Run& run : all) values.push_back(run.*figure);
        return Median(values);
    };
    // Round by round: each ratio is of two runs of the same round.
    auto ratio = [](const std::vector<Run>& top, const std::vector<Run>& bottom) {
        std::vector<double> ratios;
        // Pairs the runs by index and stops at the shorter list. Times of 300 and 330 over 100 and
        // 110 give 3 and 3: a slow round weighs on both sides and drops out of the ratio.
        for (size_t i = 0; i < std::min(top.size(), bottom.size()); ++i)
            ratios.push_back(top[i].milliseconds / bottom[i].milliseconds);
        return RatioOfPairs(ratios);
    };
    auto spread = [](const PairedRatio& r) { return Fixed(r.low, 2) + "-" + Fixed(r.high, 2); };
    // The first set's first per-core run stands for the whole report. Without one the count is 0,
    // and the targets below take the branch for fewer than four cores.
    const unsigned everyCore = runs[sets[0]]["per-core"].empty() ? 0 : runs[sets[0]]["per-core"][0].workers;
    const std::string everyCoreHeading = "every core (" + std::to_string(everyCore) + ")";
    const size_t rounds = runs[sets[0]]["1"].size();

    std::string out = "\n9. A backlog on every core: the sweep converting in place, per screenshot, by workers; "
                      "beside it the same job\n   in one native process and ImageMagick's convert, file by file "
                      "(the median of " + std::to_string(rounds) + " rounds)\n\n";
    TextTable times({"set", "one", "two", "four", everyCoreHeading, "native", "ImageMagick", "one/four", "spread",
                     "cores/native", "spread", "cores/one", "spread"});
    TextTable peaks({"set", "one", "two", "four", everyCoreHeading, "native", "ImageMagick"});
    TextTable targets({"target", "set", "measured", "spread", "limit", ""});
    for (const std::string& set : sets) {
        auto& of = runs[set];
        std::vector<std::string> row{set}, peak{set};
        for (const char* runner : {"1", "2", "4", "per-core", "native", "imagemagick"}) {
            // A runner without runs shows a dash, which also keeps Median from being called on an
            // empty list.
            row.push_back(of[runner].empty() ? "-" : Fixed(median(of[runner], &Run::milliseconds), 1));
            peak.push_back(of[runner].empty() ? "-" : Fixed(median(of[runner], &Run::peakBytes) / kMiB, 1));
        }
        // The speed-up has the single worker on top, so higher is better; the other two have
        // per-core on top, so lower is better. 400 ms with one worker and 125 ms with four make
        // 3.2, which meets 3.0; 50 ms per core against 100 ms native make 0.5, which misses 0.4.
        const PairedRatio speedUp = ratio(of["1"], of["4"]);
        const PairedRatio perNative = ratio(of["per-core"], of["native"]);
        const PairedRatio perOne = ratio(of["per-core"], of["1"]);
        // This order must match the last six headings of the times table, a ratio and its spread
        // each.
        for (const PairedRatio& r : {speedUp, perNative, perOne}) {
            row.push_back(Fixed(r.median, 2));
            row.push_back(spread(r));
        }
        times.AddRow(row);
        peaks.AddRow(peak);
        if (everyCore >= 4) {
            // The verdict compares the median itself, not its printed text, so a value just short
            // of the limit can look equal to it and still be MISSED.
            targets.AddRow({"four workers' speed-up on one", set, Fixed(speedUp.median, 2), spread(speedUp),
                            Fixed(kFourWorkersSpeedUp, 2), speedUp.median >= kFourWorkersSpeedUp ? "met" : "MISSED"});
            targets.AddRow({"every core / the native process", set, Fixed(perNative.median, 2), spread(perNative),
                            Fixed(kEveryCorePerNative, 2),
                            perNative.median <= kEveryCorePerNative ? "met" : "MISSED"});
        } else {
            targets.AddRow({"every core / one worker", set, Fixed(perOne.median, 2), spread(perOne),
                            Fixed(kEveryCorePerOne, 2), perOne.median <= kEveryCorePerOne ? "met" : "MISSED"});
        }
    }
    out += times.Render();
    out += "Milliseconds per screenshot. one: the sweep's own thread alone, as before the workers; two, four,\n"
           "every core: worker threads, the sweep's thread writing. native: the same job in one 64-bit process\n"
           "(read, decode, libjpeg-turbo, one write, fsync, unlink), file after file; ImageMagick: native\n"
           "/usr/bin/convert in -quality 75 out.jpg, then rm in, file after file. Ratios: of two runs of one\n"
           "round, their median and quartiles.\n";
    out += "\n9b. Peak memory of each run, MiB\n\n";
    out += peaks.Render();
    out += "The sweep's: the peak working set above the start of the sweep, in a process of its own; native: its\n"
           "peak resident set above the start of its loop; ImageMagick: the peak resident set of the largest\n"
           "convert.\n";
    out += "\n9c. Targets of the backlog on every core\n\n";
    out += targets.Render();
    if (!alone.empty()) {
        // The heading takes its worker count from the first of these sets, or 0 if that set has no
        // per-core run.
        auto& first = runs[alone[0]]["per-core"];
        const std::string heading = "every core (" + std::to_string(first.empty() ? 0 : first[0].workers) + "): ms";
        TextTable large({"set", "one: ms", "peak MiB", heading, "peak MiB"});
        for (const std::string& set : alone) {
            auto& of = runs[set];
            std::vector<std::string> row{set};
            // Each runner adds a time and then a peak, in the order of the headings above.
            for (const char* runner : {"1", "per-core"}) {
                row.push_back(of[runner].empty() ? "-" : Fixed(median(of[runner], &Run::milliseconds), 1));
                row.push_back(of[runner].empty() ? "-" : Fixed(median(of[runner], &Run::peakBytes) / kMiB, 1));
            }
            large.AddRow(row);
        }
        out += "\n9d. A picture over the budget among small ones: the sweep converting in place\n\n";
        out += large.Render();
        out += "Milliseconds per screenshot and the peak working set above the start of the sweep, the median of\n"
               "the rounds. The large picture's pixels alone take 768 MiB; it converts alone, after the ones\n"
               "before it and before any after it. No reference converts it: Debian's ImageMagick refuses\n"
               "pictures over 16,000 pixels wide.\n";
    }
    // Everything is printed in one go at the end, so an exception on the way leaves no
    // half-written report.
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}
