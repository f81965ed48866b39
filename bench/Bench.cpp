// The benchmark: how long a sweep keeps the tray icon busy, and how much
// memory a conversion takes, against the encoder alone and cjpeg.exe. It
// prints its tables to stdout and its progress to stderr.

#include "bench/Backlog.h"
#include "bench/Cjpeg.h"
#include "bench/EveryCore.h"
#include "bench/Conversions.h"
#include "bench/Files.h"
#include "bench/PeakMemory.h"
#include "bench/PngConversions.h"
#include "bench/Processes.h"
#include "bench/SweepDriver.h"
#include "bench/TextTable.h"
#include "bench/TimedSweep.h"
#include "bench/Timing.h"
#include "imaging/PictureFiles.h"
#include "imaging/JpegEncoder.h"
#include "sweep/ShotNames.h"
#include "tests/support/ImagingFiles.h"

#include <windows.h>

#include <jpeglib.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

struct Size {
    int width;
    int height;
};

// Smallest to largest. The memory measurement takes the last entry of the results, which are built
// in this order.
constexpr std::array kSizes{Size{640, 480}, Size{1024, 768}, Size{1920, 1080}, Size{2560, 1440}, Size{3840, 2160}};

constexpr int kConversionRounds = 3;
// A minimum: MeasureConversion may run small pictures more often, as the printed introduction
// says.
constexpr int kRepetitions = 7;
constexpr int kCjpegRepetitions = 31;
constexpr uint32_t kSweepShots = 20;
constexpr int kSweepRounds = 5;
constexpr int kPartRuns = 3;
// Must ascend, because MeasureSweeps fills one target folder and never empties it between sizes.
constexpr std::array<uint32_t, 3> kSweepFolderShots{0, 1000, 10000};
// The largest count must not exceed the largest in kSweepFolderShots, or MeasureSweeps skips it.
constexpr std::array<uint32_t, 3> kNumberingFolderShots{100, 1000, 10000};
constexpr int kNumberingCalls = 20;
// The smaller first: BacklogResult::Ratio divides entry 1 by entry 0, and the target row names
// them in that order.
constexpr std::array<uint32_t, 2> kBacklogShots{300, 3000};
constexpr int kBacklogSize = 64;
constexpr int kBacklogRounds = 3;

// The conversion target holds from this width on.
constexpr int kConversionTargetWidth = 1920;
constexpr double kConversionTarget = 1.10;
// A sweep per screenshot against the work no sweep can skip; the smaller
// pictures get more room, since what a sweep adds per file weighs more there.
constexpr int kSweepTargetWidth = 1920;
constexpr double kSweepTarget = 1.25;
constexpr double kSmallSweepTarget = 1.5;
// MemoryReport writes this factor and the slack below out in a row label, so a change here has to
// be made there too.
constexpr double kMemoryPixelFactor = 1.3;
// 8 shifted left by 20 is 8388608 bytes, or 8 MiB.
constexpr uint64_t kMemorySlack = uint64_t{8} << 20;
// Per screenshot, the larger backlog against the smaller.
constexpr double kBacklogTarget = 1.5;
constexpr char kBacklogOnlyArgument[] = "--backlog";

constexpr double kMiB = 1024.0 * 1024.0;

// Two steps are needed: # does not expand its argument, so the outer macro lets
// LIBJPEG_TURBO_VERSION expand before this one quotes it.
#define QUILLMERE_STRINGIFY_VALUE(x) #x
#define QUILLMERE_STRINGIFY(x) QUILLMERE_STRINGIFY_VALUE(x)

// The arguments go through printf formatting, so their types must match the format, and a
// std::string has to be passed as its c_str().
void Progress(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("bench: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputs("\n", stderr);
    va_end(arguments);
}

// Wine's ntdll exports wine_get_version and the one of Windows does not, so a failed lookup gives
// plain "Windows". The module is already loaded in the process and is not to be freed.
std::string WineVersion() {
    using GetVersion = const char*(CDECL*)();
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    FARPROC get = ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr;
    return get ? std::string("Wine ") + reinterpret_cast<GetVersion>(reinterpret_cast<void*>(get))() : "Windows";
}

// Per screenshot: the real sweep, beside the three things no sweep can
// skip, each measured right after the sweep of the same round; and the
// program's sweep once more, timed step by step.
struct SweepRound {
    // In milliseconds. MeasureSweep divides the time of the whole sweep by kSweepShots, while the
    // next three are times of one call each, so all four are on the same scale.
    double sweep = 0;
    double encoder = 0;
    double deleteSource = 0;
    double nextShotPath = 0;
    SweepSteps steps;

    // With 9 for the encoder, 0.6 for the deletion and 0.4 for the name this is 10; a sweep of 12
    // then has a ratio of 1.2.
    double Unavoidable() const { return encoder + deleteSource + nextShotPath; }
};

struct SweepFigures {
    std::vector<SweepRound> rounds;

    // The member pointer picks which figure to collect from the rounds. The :: is needed because
    // this method's name hides the free Median.
    double Median(double SweepRound::*figure) const {
        std::vector<double> values;
        for (const SweepRound& round : rounds) values.push_back(round.*figure);
        return ::Median(values);
    }
    // The same for the figures one level down, in the steps of each round.
    double MedianStep(double SweepSteps::*step) const {
        std::vector<double> values;
        for (const SweepRound& round : rounds) values.push_back(round.steps.*step);
        return ::Median(values);
    }
    // Divides within each round before summarising, so that a slow spell which stretches both
    // sides of one round largely cancels: 12 over 10 and 24 over 20 both give 1.2.
    PairedRatio Ratio() const {
        std::vector<double> ratios;
        for (const SweepRound& round : rounds) ratios.push_back(round.sweep / round.Unavoidable());
        return RatioOfPairs(ratios);
    }
};

// Filled in stages: RunBench sets the shot and the conversion, then MeasureCjpeg the cjpeg
// figures, then MeasureSweeps the sweeps. Later stages read what earlier ones stored.
struct SizeResults {
    Screenshot shot;
    ConversionFigures conversion;
    double cjpeg = 0;  // net of start-up
    double cjpegSpread = 0;
    // Kept as single ratios, not as a median, because the reports also need their quartiles.
    std::vector<double> conversionPerCjpeg;
    bool sameScanAsCjpeg = false;
    // One entry for each folder size, at the same index as in kSweepFolderShots.
    std::array<SweepFigures, kSweepFolderShots.size()> sweeps;
};

struct NumberingResult {
    uint32_t names = 0;
    double milliseconds = 0;
};

// The conversion's peak beside what the counter check says of the counters.
struct MemoryResult {
    uint64_t pixelBytes = 0;
    uint64_t jpegBytes = 0;
    // The limit in bytes that MeasureMemory works out from the two sizes above.
    double allowed = 0;
    double peakWorkingSet = 0;  // above the working set before the conversion
    double peakPagefile = 0;
    bool measured = false;  // the start-up's peak did not hide the conversion's
    double checkWorkingSetPeak = 0;
    double checkPagefileHeld = 0;
    double checkPagefilePeak = 0;
    bool workingSetPeakHolds = false;
    bool pagefilePeakHolds = false;

    // The working set counts only if the check with a known block showed that its peak counter can
    // be believed; otherwise the pagefile figure stands in. The reports name the counter used.
    double Peak() const { return workingSetPeakHolds ? peakWorkingSet : peakPagefile; }
};

// Milliseconds per screenshot, round by round, for each of kBacklogShots.
struct BacklogResult {
    // The first index is the backlog size, the second the round.
    std::array<std::vector<double>, kBacklogShots.size()> perShot;

    // Pairs the two sizes round by round, so both lists must be equally long, as MeasureBacklog
    // leaves them. For example, 0.6 ms at 3000 screenshots and 0.5 ms at 300 give 1.2.
    PairedRatio Ratio() const {
        std::vector<double> ratios;
        for (size_t round = 0; round < perShot[0].size(); ++round)
            ratios.push_back(perShot[1][round] / perShot[0][round]);
        return RatioOfPairs(std::move(ratios));
    }
};

struct Results {
    std::vector<SizeResults> sizes;
    double cjpegStartUp = 0;
    std::vector<NumberingResult> numbering;
    MemoryResult memory;
    BacklogResult backlog;
};

// Writes shot0000.bmp to shot0019.bmp, names that the shot*.bmp search in CheckAndRemoveOutputs
// finds if a sweep leaves one behind.
void WriteSources(const std::string& gameFolder, const std::string& bmpBytes) {
    for (uint32_t i = 0; i < kSweepShots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\shot%04u.bmp", i);
        WriteFileToDisk(gameFolder + name, bmpBytes);
    }
}

// Makes sure the timed sweep did all its work, since one that skipped files would look fast. With
// 1000 shots already there it expects numbers 1001 to 1020, and deleting them brings the folder
// back to 1000 for the next run.
void CheckAndRemoveOutputs(const std::string& gameFolder, const std::string& targetFolder, uint32_t existing) {
    for (uint32_t number = existing + 1; number <= existing + kSweepShots; ++number) {
        std::string output = ShotPath(targetFolder, number, ".jpg");
        if (!FileExists(output)) throw std::runtime_error("the sweep did not write " + output);
        DeleteFileOrThrow(output);
    }
    WIN32_FIND_DATAA found;
    ScopedFindHandle left(FindFirstFileA((gameFolder + "\\shot*.bmp").c_str(), &found));
    // A valid search handle means at least one source matched, and the message names the first.
    // The handle is closed on the throw as well.
    if (left) throw std::runtime_error("the sweep left " + std::string(found.cFileName));
}

// Each round: the real sweep over kSweepShots copies of the screenshot, left
// on the disk as the game leaves them during play, into the target folder
// that holds shot1.jpg to shot<existing>.jpg; then the three parts alone;
// then the program's sweep over the same files again, step by step.
SweepFigures MeasureSweep(SweepDriver& driver, const Screenshot& shot, const std::string& gameFolder,
                          const std::string& targetFolder, uint32_t existing, const std::string& scratchSource) {
    SweepFigures figures;
    // The same in each round, because the outputs are removed after both sweeps.
    const std::string expectedName = ShotPath(targetFolder, existing + 1, ".jpg");
    for (int i = 0; i < kSweepRounds; ++i) {
        SweepRound round;
        WriteSources(gameFolder, shot.bmpBytes);
        // The driver gives the time of the whole sweep; writing the sources before it and checking
        // the outputs after it are not counted.
        round.sweep = driver.SweepMilliseconds() / kSweepShots;
        CheckAndRemoveOutputs(gameFolder, targetFolder, existing);

        std::vector<uint8_t> jpeg;
        // Encodes the bitmap held in memory into a buffer, so neither reading the source nor
        // writing a file is counted here.
        round.encoder = MedianMilliseconds(kPartRuns, [&] { EncodeJpeg(shot.bitmap, kQuality, jpeg); });
        // Each run needs a new file to delete. The lambda therefore returns its own time, which
        // covers the deletion and leaves out the write.
        round.deleteSource = MedianOfFixedRuns(kPartRuns, [&] {
            WriteFileToDisk(scratchSource, shot.bmpBytes);
            return Milliseconds([&] { DeleteFileOrThrow(scratchSource); });
        });
        // Runs once the outputs are gone, so the next free number is existing + 1 again. A wrong
        // name ends the benchmark instead of giving a figure for faulty numbering.
        round.nextShotPath = MedianOfFixedRuns(kPartRuns, [&] {
            return Milliseconds([&] {
                if (NextShotFileName(targetFolder, ".jpg") != expectedName)
                    throw std::runtime_error("NextShotFileName did not give " + expectedName);
            });
        });

        // The first sweep deleted its sources, so the step-by-step sweep needs them written again.
        WriteSources(gameFolder, shot.bmpBytes);
        round.steps = TimedSweep(gameFolder, targetFolder, kQuality).PerShot(kSweepShots);
        CheckAndRemoveOutputs(gameFolder, targetFolder, existing);
        figures.rounds.push_back(round);
    }
    return figures;
}

// Expects the folder to hold the numbers 1 to existing without a gap. The expected path is built
// outside the timed call.
double NextShotFileNameMilliseconds(const std::string& folder, uint32_t existing) {
    std::string expected = ShotPath(folder, existing + 1, ".jpg");
    return MedianMilliseconds(kNumberingCalls, [&] {
        if (NextShotFileName(folder, ".jpg") != expected) throw std::runtime_error("NextShotFileName did not give " + expected);
    });
}

// From the start of scan on: cjpeg.exe writes the bitmap's resolution into
// its JFIF segment, where WriteJpegFile writes an aspect ratio of 1:1.
std::string ScanData(const std::string& jpeg) {
    // FF DA is the JPEG start-of-scan marker. What precedes it, such as the JFIF segment and the
    // tables, is left out of the comparison; without a marker the result is empty.
    size_t start = jpeg.find("\xFF\xDA");
    return start == std::string::npos ? std::string() : jpeg.substr(start);
}

void MeasureCjpeg(const std::string& folder, Results& results) {
    Progress("cjpeg.exe");
    Cjpeg cjpeg(WineDrivePath(QUILLMERE_CJPEG_UNIX_PATH), folder);
    // Jobs and results.sizes share their indexes; the callback and the loop below both rely on it.
    std::vector<Cjpeg::Job> jobs;
    for (const SizeResults& size : results.sizes)
        jobs.push_back({size.shot.bmpPath, folder + "\\" + size.shot.Name() + "-cjpeg.jpg"});
    // The callback is given the index of a job and returns the time of one conversion of the same
    // bitmap, from reading the file to writing the JPEG, which is then set against the net time of
    // cjpeg.exe.
    std::vector<Cjpeg::Times> times = cjpeg.Measure(jobs, kCjpegRepetitions, [&](size_t job) {
        const std::string output = folder + "\\" + results.sizes[job].shot.Name() + "-paired.jpg";
        double milliseconds =
            Milliseconds([&] { WriteJpegFile(ReadBitmapFile(jobs[job].bmpPath), output, kQuality); });
        // Removed outside the timed part, so that each conversion writes a new file.
        DeleteFileA(output.c_str());
        return milliseconds;
    });
    std::vector<double> startUps;
    for (size_t i = 0; i < jobs.size(); ++i) {
        SizeResults& size = results.sizes[i];
        size.cjpeg = times[i].net;
        size.cjpegSpread = times[i].spread;
        size.conversionPerCjpeg = times[i].oursPerNet;
        startUps.push_back(times[i].startUp);
        // Reads the output that MeasureConversion left on the disk, so the conversions must have
        // been measured, and their files kept, before this runs.
        size.sameScanAsCjpeg =
            ScanData(ReadWholeFile(jobs[i].jpgPath)) == ScanData(ReadWholeFile(size.conversion.conversionOutput));
    }
    // Start-up does not depend on the picture, so one median over the jobs serves the whole table.
    results.cjpegStartUp = Median(startUps);
}

// One target folder grows from empty to the largest size; the numbering and
// the sweep are measured at each size on the way.
void MeasureSweeps(const TempDir& work, Results& results) {
    const std::string gameFolder = work.subfolder("game");
    // An empty file is enough to make the folder pass as the game's.
    WriteWholeFile(gameFolder + "\\UnrealTournament.exe", {});
    const std::string targetFolder = work.subfolder("shots");
    SweepDriver driver(SweepAction::ConvertAndMove, gameFolder, targetFolder);
    uint32_t existing = 0;
    // Only ever adds: from 100 to 1000 it creates the numbers 101 to 1000. The counts asked for
    // must not fall.
    auto growTo = [&](uint32_t count) {
        CreateEmptyShots(targetFolder, existing + 1, count);
        existing = count;
    };
    for (size_t folder = 0; folder < kSweepFolderShots.size(); ++folder) {
        for (uint32_t names : kNumberingFolderShots) {
            // Takes the counts that lie above the present size and within this folder's. With 0,
            // 1000 and 10000 shots, the first pass takes none, the second 100 and 1000, the third
            // 10000, so each count is measured once.
            if (names <= existing || names > kSweepFolderShots[folder]) continue;
            growTo(names);
            Progress("NextShotFileName over %u names", names);
            results.numbering.push_back({names, NextShotFileNameMilliseconds(targetFolder, names)});
        }
        // Reaches the sweep's size even where no numbering count falls on it.
        growTo(kSweepFolderShots[folder]);
        for (SizeResults& size : results.sizes) {
            Progress("sweep of %u at %s into %u shots", kSweepShots, size.shot.Name().c_str(), existing);
            // The scratch bitmap lies in the work folder, beside the game folder and not in it, so
            // it does not get among the sources of a sweep.
            size.sweeps[folder] = MeasureSweep(driver, size.shot, gameFolder, targetFolder, existing,
                                               work.path() + "\\source.bmp");
        }
    }
}

// By turns, so that each pair of the ratio is measured together.
BacklogResult MeasureBacklog(const TempDir& work, const std::string& files) {
    // Only the bytes of the file are needed: BacklogMillisecondsPerShot writes them out once for
    // each screenshot.
    const std::string bmpBytes = ReadWholeFile(MakeScreenshot(kBacklogSize, kBacklogSize, files).bmpPath);
    const std::string gameFolder = work.subfolder("backlog");
    WriteWholeFile(gameFolder + "\\UnrealTournament.exe", {});
    SweepDriver driver(SweepAction::ConvertInPlace, gameFolder, {});
    BacklogResult backlog;
    for (int round = 1; round <= kBacklogRounds; ++round) {
        // The sizes are the inner loop: 300 and 3000 are timed one after the other in each round,
        // which gives Ratio its pairs.
        for (size_t i = 0; i < kBacklogShots.size(); ++i) {
            Progress("backlog of %u, round %d of %d", kBacklogShots[i], round, kBacklogRounds);
            backlog.perShot[i].push_back(BacklogMillisecondsPerShot(driver, gameFolder, kBacklogShots[i], bmpBytes));
        }
    }
    return backlog;
}

MemoryResult MeasureMemory(const TempDir& work, const SizeResults& size) {
    // A block of known size is measured first, to learn whether the peak counters show memory that
    // has been freed again.
    const CountersAround check = MeasureHeldBlock(work.path() + "\\memory-check.txt");
    const CountersAround conversion =
        MeasureConversionMemory(size.shot.bmpPath, work.path() + "\\memory.jpg", work.path() + "\\memory.txt");
    // Converted before subtracting: unsigned 10 less 12 would wrap to a huge number, where this
    // gives -2.
    auto above = [](uint64_t value, uint64_t base) { return static_cast<double>(value) - static_cast<double>(base); };
    // Within a tenth on either side, ends excluded: for 100, 91 and 109 pass, 90 and 110 do not.
    auto closeTo = [](double measured, double expected) {
        return measured > 0.9 * expected && measured < 1.1 * expected;
    };

    MemoryResult memory;
    memory.pixelBytes = size.shot.PixelBytes();
    memory.jpegBytes = size.conversion.jpegBytes;
    // For example, 20 MiB of pixels and a JPEG of 2 MiB allow 26 + 2 + 8 = 36 MiB.
    memory.allowed = kMemoryPixelFactor * memory.pixelBytes + memory.jpegBytes + kMemorySlack;
    // The peak afterwards less the current use before, not the peak before, so that what was
    // already in use at the start is not charged to the conversion.
    memory.peakWorkingSet = above(conversion.after.peakWorkingSet, conversion.before.workingSet);
    memory.peakPagefile = above(conversion.after.peakPagefile, conversion.before.pagefile);
    // A peak counter never falls. If it did not rise, the highest point came before the conversion
    // and says nothing about it; the target then counts as missed.
    memory.measured = conversion.after.peakWorkingSet > conversion.before.peakWorkingSet;
    memory.checkWorkingSetPeak = above(check.after.peakWorkingSet, check.before.workingSet);
    memory.checkPagefileHeld = above(check.during.pagefile, check.before.pagefile);
    memory.checkPagefilePeak = above(check.after.peakPagefile, check.before.pagefile);
    // Only the counters are judged here. The figures of the conversion stay as they are, and Peak
    // picks between them.
    memory.workingSetPeakHolds = closeTo(memory.checkWorkingSetPeak, kCheckBlockBytes);
    memory.pagefilePeakHolds = closeTo(memory.checkPagefilePeak, kCheckBlockBytes);
    return memory;
}

std::string Ratio(double value) { return Fixed(value, 2); }
// Two decimals below 10 and one from there on: 3.456 shows as 3.46, 34.56 as 34.6.
std::string Ms(double value) { return Fixed(value, value < 10 ? 2 : 1); }
std::string MiB(double bytes) { return Fixed(bytes / kMiB, 1); }
// Megapixels per second: 2 megapixels in 20 ms give 100.
std::string MPs(const Screenshot& shot, double milliseconds) {
    return Fixed(shot.MegaPixels() * 1000 / milliseconds, 0);
}
// A missed target shows in this word alone; the exit code stays 0.
std::string Verdict(bool met) { return met ? "met" : "MISSED"; }
std::string Heading(const std::string& title) { return "\n" + title + "\n\n"; }

// The quartiles, not the extremes, so a single odd run does not widen it.
std::string Spread(const PairedRatio& ratio) { return Ratio(ratio.low) + "-" + Ratio(ratio.high); }

std::string ConversionReport(const Results& results) {
    std::string out = Heading("1, 2. The encoder alone and one conversion (ReadBitmapFile + WriteJpegFile)");
    TextTable table({"size", "MPix", "JPEG KiB", "encoder", "MP/s", "conversion", "MP/s", "conv/enc", "spread",
                     "cjpeg net", "+-", "conv/cjpeg", "spread", "same scan"});
    for (const SizeResults& r : results.sizes) {
        const ConversionFigures& c = r.conversion;
        // Both ratios are medians of pairs, so they need not equal the quotient of the two times
        // shown in the same row.
        const PairedRatio perEncoder = RatioOfPairs(c.conversionPerEncoder);
        const PairedRatio perCjpeg = RatioOfPairs(r.conversionPerCjpeg);
        table.AddRow({r.shot.Name(), Fixed(r.shot.MegaPixels(), 2), Fixed(c.jpegBytes / 1024.0, 0), Ms(c.encoder),
                      MPs(r.shot, c.encoder), Ms(c.conversion), MPs(r.shot, c.conversion), Ratio(perEncoder.median),
                      Spread(perEncoder), Ms(r.cjpeg), Ms(r.cjpegSpread), Ratio(perCjpeg.median), Spread(perCjpeg),
                      r.sameScanAsCjpeg ? "yes" : "no"});
    }
    out += table.Render();
    out += "conv/enc: the median of the ratios of each conversion to the encoder run just before it;\n"
           "spread: the quartiles of those ratios. cjpeg net: cjpeg.exe -dct float -quality 75 -baseline,\n"
           "a run less the run before it on a 1x1 bitmap (start-up about " +
           Ms(results.cjpegStartUp) +
           " ms); +-: half the interquartile\nrange of those differences; conv/cjpeg: a conversion right after each "
           "cjpeg.exe run, divided\nby its net time. same scan: its entropy-coded data is the conversion's.\n";
    return out;
}

std::string SweepReport(const Results& results) {
    std::string out = Heading("3. The sweep of " + std::to_string(kSweepShots) +
                              " screenshots, convert and move, per screenshot, against the work no sweep can skip");
    TextTable table({"size", "shots there", "sweep", "encoder", "DeleteFileA", "NextShotFileName", "sum of 3",
                     "sweep/sum", "spread", "limit", ""});
    for (const SizeResults& r : results.sizes) {
        for (size_t folder = 0; folder < kSweepFolderShots.size(); ++folder) {
            const SweepFigures& f = r.sweeps[folder];
            const PairedRatio ratio = f.Ratio();
            // TargetReport applies the same rule; the two have to change together or the tables
            // disagree.
            const double limit = r.shot.width >= kSweepTargetWidth ? kSweepTarget : kSmallSweepTarget;
            // The "sum of 3" cell is derived: a median sweep of 12 ms and a ratio of 1.20 show 10
            // ms. This keeps the row consistent, which the median of the measured sums might not.
            table.AddRow({r.shot.Name(), Grouped(kSweepFolderShots[folder]), Ms(f.Median(&SweepRound::sweep)),
                          Ms(f.Median(&SweepRound::encoder)), Ms(f.Median(&SweepRound::deleteSource)),
                          Ms(f.Median(&SweepRound::nextShotPath)), Ms(f.Median(&SweepRound::sweep) / ratio.median),
                          Ratio(ratio.median), Spread(ratio), Ratio(limit), Verdict(ratio.median <= limit)});
        }
    }
    out += table.Render();
    out += "Each of " + std::to_string(kSweepRounds) +
           " rounds: the program's TimerTimer sweeps, then the three parts alone (the medians of " +
           std::to_string(kPartRuns) +
           " runs);\nsweep/sum: the median of the rounds' ratios, spread: their quartiles. sum of 3: sweep / "
           "sweep/sum.\n";

    out += Heading("3b. Inside a sweep: RunSweep step by step, per screenshot (the median of the rounds)");
    TextTable steps({"size", "shots there", "lock", "folder checks", "leftovers", "listing", "screenshots", "rest",
                     "RunSweep", "sweep"});
    for (const SizeResults& r : results.sizes) {
        for (size_t folder = 0; folder < kSweepFolderShots.size(); ++folder) {
            const SweepFigures& f = r.sweeps[folder];
            double named = 0;
            std::vector<std::string> row{r.shot.Name(), Grouped(kSweepFolderShots[folder])};
            // The order must match the column headings between "shots there" and "rest".
            for (double SweepSteps::*step : {&SweepSteps::lock, &SweepSteps::folderChecks, &SweepSteps::leftovers,
                                             &SweepSteps::listing, &SweepSteps::screenshots}) {
                named += f.MedianStep(step);
                row.push_back(Ms(f.MedianStep(step)));
            }
            const double whole = f.MedianStep(&SweepSteps::whole);
            // What the named steps leave over. Each figure is a median of its own, perhaps from
            // different rounds, so a very small rest can come out below zero.
            row.push_back(Ms(whole - named));
            row.push_back(Ms(whole));
            // Comes from the driver's sweep and not from the timed steps, so it belongs to another
            // run of the same round.
            row.push_back(Ms(f.Median(&SweepRound::sweep)));
            steps.AddRow(row);
        }
    }
    out += steps.Render();
    out += "lock: the lock between copies; leftovers: what killed copies left, looked for in the game folder,\n"
           "its Screenshots folder and the target folder; screenshots: each one read, encoded, written under a\n"
           "temporary, given its shot name, and its source deleted; rest: RunSweep less its steps (the message);\n"
           "sweep: the program's TimerTimer of table 3, which adds the tray's calls, beside it.\n";

    out += Heading("4. NextShotFileName alone");
    TextTable numbering({"names in folder", "per call", "per name, us"});
    for (const NumberingResult& n : results.numbering) {
        // Milliseconds times 1000 are microseconds: 5 ms over 1000 names is 5 us a name. The
        // counts come from kNumberingFolderShots, none of which is 0.
        numbering.AddRow({Grouped(n.names), Ms(n.milliseconds), Fixed(n.milliseconds * 1000 / n.names, 2)});
    }
    out += numbering.Render();
    return out;
}

std::string MemoryReport(const Results& results) {
    const MemoryResult& m = results.memory;
    const double pixels = static_cast<double>(m.pixelBytes);
    // The last size is the one RunBench hands to MeasureMemory.
    std::string out = Heading("5. Peak memory of one " + results.sizes.back().shot.Name() +
                              " conversion, in a fresh process");
    TextTable table({"", "MiB", "x pixel bytes"});
    table.AddRow({"pixel bytes of the bitmap", MiB(pixels), "1.00"});
    table.AddRow({"JPEG output", MiB(m.jpegBytes), Ratio(m.jpegBytes / pixels)});
    table.AddRow({"allowed: 1.3 x pixels + JPEG + 8 MiB", MiB(m.allowed), Ratio(m.allowed / pixels)});
    table.AddRow({"peak working set above the start", MiB(m.peakWorkingSet), Ratio(m.peakWorkingSet / pixels)});
    table.AddRow({"peak pagefile usage above the start", MiB(m.peakPagefile), Ratio(m.peakPagefile / pixels)});
    out += table.Render();
    auto peak = [](bool holds) { return holds ? "a true peak" : "NOT a true peak"; };
    out += "Counter check: " + MiB(kCheckBlockBytes) +
           " MiB allocated, touched and freed raise PeakWorkingSetSize by " + MiB(m.checkWorkingSetPeak) + " MiB (" +
           peak(m.workingSetPeakHolds) + ");\nPagefileUsage rises by " + MiB(m.checkPagefileHeld) +
           " MiB while held, PeakPagefileUsage by " + MiB(m.checkPagefilePeak) + " MiB after the free (" +
           peak(m.pagefilePeakHolds) + ").\n";
    // The table above still shows its figures, so this line tells the reader not to rely on them.
    if (!m.measured) out += "The start-up's peak working set was above the conversion's: not measured.\n";
    return out;
}

std::string BacklogReport(const Results& results) {
    std::string out = Heading("6. A backlog: one sweep converting in place over " + std::to_string(kBacklogSize) + "x" +
                              std::to_string(kBacklogSize) + " screenshots (the median of " +
                              std::to_string(kBacklogRounds) + " rounds)");
    TextTable table({"screenshots", "per screenshot"});
    for (size_t i = 0; i < kBacklogShots.size(); ++i)
        table.AddRow({Grouped(kBacklogShots[i]), Ms(Median(results.backlog.perShot[i]))});
    out += table.Render();
    return out;
}

// Shared by the full report and the backlog run, so that both head their targets alike.
std::string TargetHeading() { return Heading("Targets (ratios: the median of interleaved pairs, with their quartiles)"); }

// Adds one row to a table made by the caller, which must have the six columns of TargetReport in
// that order: target, size, measured, spread, limit and verdict.
void AddBacklogTarget(TextTable& table, const BacklogResult& result) {
    const PairedRatio backlog = result.Ratio();
    table.AddRow({"backlog: per screenshot at " + Grouped(kBacklogShots[1]) + " / at " + Grouped(kBacklogShots[0]),
                  std::to_string(kBacklogSize) + "x" + std::to_string(kBacklogSize), Ratio(backlog.median),
                  Spread(backlog), Ratio(kBacklogTarget), Verdict(backlog.median <= kBacklogTarget)});
}

std::string TargetReport(const Results& results) {
    std::string out = TargetHeading();
    TextTable table({"target", "size", "measured", "spread", "limit", ""});
    for (const SizeResults& r : results.sizes) {
        for (size_t folder = 0; folder < kSweepFolderShots.size(); ++folder) {
            const PairedRatio ratio = r.sweeps[folder].Ratio();
            const double limit = r.shot.width >= kSweepTargetWidth ? kSweepTarget : kSmallSweepTarget;
            table.AddRow({"sweep / sum of 3, into " + Grouped(kSweepFolderShots[folder]), r.shot.Name(),
                          Ratio(ratio.median), Spread(ratio), Ratio(limit), Verdict(ratio.median <= limit)});
        }
    }
    AddBacklogTarget(table, results.backlog);
    for (const SizeResults& r : results.sizes) {
        // The narrower sizes get no row here; ConversionReport still shows their ratios.
        if (r.shot.width < kConversionTargetWidth) continue;
        const PairedRatio ratio = RatioOfPairs(r.conversion.conversionPerEncoder);
        table.AddRow({"conversion / encoder", r.shot.Name(), Ratio(ratio.median), Spread(ratio),
                      Ratio(kConversionTarget), Verdict(ratio.median <= kConversionTarget)});
    }
    const MemoryResult& m = results.memory;
    // An unmeasured peak is a miss even if its number lies under the limit, because that number
    // then describes the start-up. The spread stays blank, as there is a single measurement.
    table.AddRow({std::string("peak memory, MiB (") + (m.workingSetPeakHolds ? "working set" : "pagefile") + ")",
                  results.sizes.back().shot.Name(), MiB(m.Peak()), "", MiB(m.allowed),
                  Verdict(m.measured && m.Peak() <= m.allowed)});
    for (const SizeResults& r : results.sizes) {
        const PairedRatio ratio = RatioOfPairs(r.conversionPerCjpeg);
        // A ratio of 1 or less means that a whole conversion takes no longer than cjpeg.exe does
        // without its start-up.
        table.AddRow({"conversion / cjpeg net", r.shot.Name(), Ratio(ratio.median), Spread(ratio), "1.00",
                      Verdict(ratio.median <= 1.0)});
    }
    out += table.Render();
    return out;
}

// The library version is the one of the header at build time, while Wine's is asked for at run
// time.
std::string BenchTitle() {
    return "Quillmere bench: libjpeg-turbo " QUILLMERE_STRINGIFY(LIBJPEG_TURBO_VERSION) ", " + WineVersion() +
           "; quality " + std::to_string(kQuality) + " (compression 25), float DCT, baseline.\n";
}

// The backlog's rows alone, for a quick look at what a change does to a
// long sweep.
int RunBacklogOnly() {
    // Only the backlog part of the results is filled, so only reports that read nothing else may
    // be called here.
    TempDir work;
    Results results;
    results.backlog = MeasureBacklog(work, work.subfolder("files"));
    std::string out = BenchTitle() + BacklogReport(results) + TargetHeading();
    TextTable table({"target", "size", "measured", "spread", "limit", ""});
    AddBacklogTarget(table, results.backlog);
    out += table.Render();
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

// pngFolder: bench.sh's PNG files and ImageMagick's figures; empty for none.
int RunBench(const std::string& pngFolder) {
    TempDir work;
    const std::string files = work.subfolder("files");
    Progress("work folder %s", work.path().c_str());

    Results results;
    // The list is completed before any reference into it is taken, since adding an entry can move
    // the others.
    for (const Size& size : kSizes) {
        results.sizes.emplace_back();
        results.sizes.back().shot = MakeScreenshot(size.width, size.height, files);
    }
    // Rounds over all sizes, so that a busy moment of the machine does not
    // fall on one size alone.
    std::vector<std::vector<ConversionFigures>> rounds(results.sizes.size());
    // Each size gets one entry a round; MedianOfRounds then reduces them to the figures that the
    // reports use.
    for (int round = 1; round <= kConversionRounds; ++round) {
        for (size_t i = 0; i < results.sizes.size(); ++i) {
            const Screenshot& shot = results.sizes[i].shot;
            Progress("encoder and conversion at %s, round %d of %d", shot.Name().c_str(), round, kConversionRounds);
            rounds[i].push_back(MeasureConversion(shot, files, kRepetitions));
        }
    }
    for (size_t i = 0; i < results.sizes.size(); ++i) {
        results.sizes[i].conversion = MedianOfRounds(rounds[i]);
        // Drops the pictures for the cjpeg.exe runs, which work from the files. The path and the
        // sizes in pixels are still needed afterwards.
        DropFromMemory(results.sizes[i].shot);
    }
    MeasureCjpeg(files, results);
    // The sweeps need both again: the bytes to write the sources, the bitmap for the encoder
    // alone.
    for (SizeResults& size : results.sizes) {
        size.shot.bmpBytes = ReadWholeFile(size.shot.bmpPath);
        size.shot.bitmap = ReadBitmapFile(size.shot.bmpPath);
    }
    MeasureSweeps(work, results);
    results.backlog = MeasureBacklog(work, files);
    Progress("peak memory");
    // Needs the conversion figures set above, as the size of the JPEG is part of the allowance.
    results.memory = MeasureMemory(work, results.sizes.back());
    std::vector<PngFigures> pngs;
    std::vector<PngSweep> pngSweeps;
    PngMemory pngMemory;
    if (!pngFolder.empty()) {
        Progress("PNG conversions");
        pngs = MeasurePngConversions(pngFolder);
        Progress("PNG sweeps");
        pngSweeps = MeasurePngSweeps(pngFolder, work.path());
        pngMemory = MeasurePngMemory(pngFolder, work.path());
    }

    std::string out = BenchTitle();
    out += "Times in milliseconds. Encoder and conversion: the median of " + std::to_string(kConversionRounds) +
           " rounds, each the median of at least " + std::to_string(kRepetitions) +
           " runs\n(more for small pictures, about " + Fixed(kMeasureBudgetMs / 1000, 1) +
           " s of runs). cjpeg.exe: " + std::to_string(kCjpegRepetitions) + " runs; sweeps: " +
           std::to_string(kSweepRounds) + " rounds.\n";
    out += ConversionReport(results) + SweepReport(results) + MemoryReport(results) + BacklogReport(results) +
           TargetReport(results);
    // Hands on the result of the counter check, which was made once in MeasureMemory.
    if (!pngs.empty()) out += PngReport(pngs, pngSweeps, pngMemory, results.memory.workingSetPeakHolds);
    // The report is put together in full and printed at the end, so a run that fails on the way
    // leaves no partial tables on stdout.
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Modes are told apart by the first argument and the exact number of arguments, so a known
        // mode with one too few ends at the usage text.
        std::vector<std::string> arguments(argv + 1, argv + argc);
        // This mode and the next record the memory of one process in the file named by the last
        // argument. They are not listed in the usage text.
        if (arguments.size() == 4 && arguments[0] == kConvertArgument)
            return ConvertAndRecordMemory(arguments[1], arguments[2], arguments[3]);
        if (arguments.size() == 2 && arguments[0] == kCheckArgument) return HoldBlockAndRecordMemory(arguments[1]);
        if (arguments.size() == 2 && arguments[0] == kWritePngSourcesArgument) return WritePngSources(arguments[1]);
        if (arguments.size() == 2 && arguments[0] == kPngSourcesArgument) return RunBench(arguments[1]);
        if (arguments.size() == 4 && arguments[0] == kEveryCoreSweepArgument)
            return SweepOnEveryCoreAndRecord(arguments[1], arguments[2], arguments[3]);
        if (arguments.size() == 2 && arguments[0] == kEveryCoreReportArgument) return ReportEveryCore(arguments[1]);
        if (arguments.size() == 1 && arguments[0] == kBacklogOnlyArgument) return RunBacklogOnly();
        if (!arguments.empty()) {
            std::fputs("usage: QuillmereBench.exe [--write-png-sources FOLDER | --png-sources FOLDER | --backlog |\n"
                       "  --every-core-sweep SET WORKERS WORK | --every-core-report RESULTS]\n",
                       stderr);
            // 2 stands for wrong arguments, 1 for a failure while running.
            return 2;
        }
        // Without arguments the full benchmark runs, less its PNG part.
        return RunBench({});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QuillmereBench: %s\n", error.what());
        return 1;
    }
}
