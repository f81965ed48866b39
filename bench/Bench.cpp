// The benchmark: how long a sweep keeps the tray icon busy, and how much
// memory a conversion takes, against libjpeg-turbo alone and cjpeg.exe. It
// prints its tables to stdout and its progress to stderr.

#include "bench/Cjpeg.h"
#include "bench/Conversions.h"
#include "bench/Files.h"
#include "bench/PeakMemory.h"
#include "bench/Processes.h"
#include "bench/SweepDriver.h"
#include "bench/TextTable.h"
#include "bench/Timing.h"
#include "tools/shots/Shots.h"
#include "ui/FrmQuillmere.h"

#include <windows.h>

#include <jpeglib.h>

#include <algorithm>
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

constexpr std::array kSizes{Size{640, 480}, Size{1024, 768}, Size{1920, 1080}, Size{2560, 1440}, Size{3840, 2160}};
// The conversion target holds from this width on.
constexpr int kLargeWidth = 1920;

constexpr int kRepetitions = 7;
constexpr int kCjpegRepetitions = 11;
constexpr int kSweepRepetitions = 3;
constexpr uint32_t kSweepShots = 20;
constexpr std::array<uint32_t, 3> kSweepFolderShots{0, 1000, 10000};
// The folder size the sweep target is set for.
constexpr size_t kSweepTargetFolder = 1;
constexpr std::array<uint32_t, 3> kNumberingFolderShots{100, 1000, 10000};
constexpr int kNumberingCalls = 20;

constexpr double kConversionTarget = 1.10;
constexpr double kSweepTarget = 1.15;
constexpr double kMemoryPixelFactor = 1.3;
constexpr uint64_t kMemorySlack = uint64_t{8} << 20;

constexpr double kMiB = 1024.0 * 1024.0;

#define QUILLMERE_STRINGIFY_VALUE(x) #x
#define QUILLMERE_STRINGIFY(x) QUILLMERE_STRINGIFY_VALUE(x)

void Progress(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("bench: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputs("\n", stderr);
    va_end(arguments);
}

std::string WineVersion() {
    using GetVersion = const char*(CDECL*)();
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto get = ntdll ? reinterpret_cast<GetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                     : nullptr;
    return get ? std::string("Wine ") + get() : "Windows";
}

struct SizeResults {
    Screenshot shot;
    ConversionFigures conversion;
    double cjpeg = 0;  // net of start-up
    bool sameScanAsCjpeg = false;
    std::array<double, kSweepFolderShots.size()> sweepPerShot{};
};

struct NumberingResult {
    uint32_t names = 0;
    double milliseconds = 0;
};

// The sweep over kSweepShots copies of the screenshot, left on the disk as
// the game leaves them during play, into the target folder that holds
// shot1.jpg to shot<existing>.jpg; its outputs are checked and removed again
// after each repetition.
double SweepPerShot(SweepDriver& driver, const Screenshot& shot, const std::string& gameFolder,
                    const std::string& targetFolder, uint32_t existing) {
    return MedianOfRuns(kSweepRepetitions, [&] {
        for (uint32_t i = 0; i < kSweepShots; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "\\shot%04u.bmp", i);
            WriteFileToDisk(gameFolder + name, shot.bmpBytes);
        }
        double milliseconds = driver.SweepMilliseconds();
        for (uint32_t number = existing + 1; number <= existing + kSweepShots; ++number) {
            std::string output = ShotPath(targetFolder, number, ".jpg");
            if (!FileExists(output)) throw std::runtime_error("the sweep did not write " + output);
            DeleteFileOrThrow(output);
        }
        WIN32_FIND_DATAA found;
        ScopedFindHandle left(FindFirstFileA((gameFolder + "\\shot*.bmp").c_str(), &found));
        if (left) throw std::runtime_error("the sweep left " + std::string(found.cFileName));
        return milliseconds;
    }) / kSweepShots;
}

double NextShotFileNameMilliseconds(const std::string& folder, uint32_t existing) {
    std::string expected = ShotPath(folder, existing + 1, ".jpg");
    return MedianMilliseconds(kNumberingCalls, [&] {
        if (TFrmQuillmere::NextShotFileName(folder, ".jpg") != expected)
            throw std::runtime_error("NextShotFileName did not give " + expected);
    });
}

std::string Ratio(double value) { return Fixed(value, 2); }
std::string Ms(double value) { return Fixed(value, value < 10 ? 2 : 1); }
std::string MiB(double bytes) { return Fixed(bytes / kMiB, 1); }
std::string Verdict(bool met) { return met ? "met" : "MISSED"; }

// From the start of scan on: cjpeg.exe writes the bitmap's resolution into
// its JFIF segment, where WriteJpegFile writes an aspect ratio of 1:1.
std::string ScanData(const std::string& jpeg) {
    size_t start = jpeg.find("\xFF\xDA");
    return start == std::string::npos ? std::string() : jpeg.substr(start);
}

std::string Heading(const std::string& title) { return "\n" + title + "\n\n"; }

int RunBench() {
    WorkFolder work;
    const std::string files = work.MakeFolder("files");
    Progress("work folder %s", work.Path().c_str());

    std::vector<SizeResults> results;
    for (const Size& size : kSizes) {
        Progress("encoder and conversion at %dx%d", size.width, size.height);
        SizeResults result;
        result.shot = MakeScreenshot(size.width, size.height, files);
        result.conversion = MeasureConversion(result.shot, files, kRepetitions);
        results.push_back(std::move(result));
    }

    Cjpeg cjpeg(WineDrivePath(QUILLMERE_CJPEG_UNIX_PATH), files);
    std::vector<double> cjpegStartUps;
    for (SizeResults& result : results) {
        Progress("cjpeg.exe at %s", result.shot.Name().c_str());
        std::string output = files + "\\" + result.shot.Name() + "-cjpeg.jpg";
        Cjpeg::Times times = cjpeg.Measure(result.shot.bmpPath, output, kCjpegRepetitions);
        result.cjpeg = times.net;
        cjpegStartUps.push_back(times.startUp);
        result.sameScanAsCjpeg = ScanData(ReadFileBytes(output)) == ScanData(ReadFileBytes(result.conversion.conversionOutput));
    }
    const double cjpegStartUp = Median(cjpegStartUps);

    // One target folder grows from empty to the largest size; the numbering
    // and the sweep are measured at each size on the way.
    const std::string gameFolder = work.MakeFolder("game");
    WriteFileBytes(gameFolder + "\\UnrealTournament.exe", {});
    const std::string targetFolder = work.MakeFolder("shots");
    std::vector<NumberingResult> numbering;
    {
        SweepDriver driver(gameFolder, targetFolder);
        uint32_t existing = 0;
        auto growTo = [&](uint32_t count) {
            CreateEmptyShots(targetFolder, existing + 1, count);
            existing = count;
        };
        for (size_t folder = 0; folder < kSweepFolderShots.size(); ++folder) {
            for (uint32_t names : kNumberingFolderShots) {
                if (names > existing && names <= kSweepFolderShots[folder]) {
                    growTo(names);
                    Progress("NextShotFileName over %u names", names);
                    numbering.push_back({names, NextShotFileNameMilliseconds(targetFolder, names)});
                }
            }
            growTo(kSweepFolderShots[folder]);
            for (SizeResults& result : results) {
                Progress("sweep of %u at %s into %u shots", kSweepShots, result.shot.Name().c_str(), existing);
                result.sweepPerShot[folder] = SweepPerShot(driver, result.shot, gameFolder, targetFolder, existing);
            }
        }
    }

    Progress("peak memory");
    const SizeResults& largest = results.back();
    const CountersAround check = MeasureHeldBlock(work.Path() + "\\memory-check.txt");
    const CountersAround memory = MeasureConversionMemory(largest.shot.bmpPath, work.Path() + "\\memory.jpg",
                                                          work.Path() + "\\memory.txt");

    std::string out;
    out += "Quillmere bench: libjpeg-turbo " QUILLMERE_STRINGIFY(LIBJPEG_TURBO_VERSION) ", " + WineVersion() +
           "; quality " + std::to_string(kQuality) + " (compression 25), float DCT, baseline.\n";
    out += "Times in milliseconds: medians of at least " + std::to_string(kRepetitions) +
           " runs, more for small pictures (about " + Fixed(kMeasureBudgetMs / 1000, 1) + " s of runs a figure); cjpeg.exe " +
           std::to_string(kCjpegRepetitions) + " runs, sweeps at least " + std::to_string(kSweepRepetitions) + ".\n";

    out += Heading("1, 2. The encoder alone and one conversion (ReadBitmapFile + WriteJpegFile)");
    TextTable conversions({"size", "MPix", "JPEG KiB", "encoder", "MP/s", "conversion", "MP/s", "conv/enc",
                           "cjpeg net", "conv/cjpeg", "same scan"});
    for (const SizeResults& r : results) {
        const ConversionFigures& c = r.conversion;
        conversions.AddRow({r.shot.Name(), Fixed(r.shot.MegaPixels(), 2), Fixed(c.jpegBytes / 1024.0, 0), Ms(c.encoder),
                            Fixed(r.shot.MegaPixels() * 1000 / c.encoder, 0), Ms(c.conversion),
                            Fixed(r.shot.MegaPixels() * 1000 / c.conversion, 0), Ratio(c.conversion / c.encoder),
                            Ms(r.cjpeg), Ratio(c.conversion / r.cjpeg), r.sameScanAsCjpeg ? "yes" : "no"});
    }
    out += conversions.Render();
    out += "cjpeg net: cjpeg.exe -dct float -quality 75 -baseline, a run less the run before it on a 1x1\n"
           "bitmap (start-up about " + Ms(cjpegStartUp) + " ms). same scan: its entropy-coded data is the conversion's.\n";

    out += Heading("Where a conversion's time goes");
    TextTable parts({"size", "ReadBitmapFile", "of it decoding", "EncodeJpeg", "write", "FlushFileBuffers",
                     "sum", "conversion", "DeleteFileA"});
    for (const SizeResults& r : results) {
        const ConversionFigures& c = r.conversion;
        parts.AddRow({r.shot.Name(), Ms(c.readBitmapFile), Ms(c.decode), Ms(c.encodeJpeg), Ms(c.unflushedWrite),
                      Ms(c.flush), Ms(c.readBitmapFile + c.encodeJpeg + c.unflushedWrite + c.flush),
                      Ms(c.conversion), Ms(c.deleteSource)});
    }
    out += parts.Render();
    out += "decoding: DecodeBitmap from the file's bytes in memory; write: create, write and close the JPEG\n"
           "unflushed; FlushFileBuffers: the flush alone on such a file just written; DeleteFileA: of a\n"
           "source bitmap that is on the disk, as the sweep deletes each source.\n";

    out += Heading("3. The sweep of " + std::to_string(kSweepShots) +
                   " screenshots, convert and move, per screenshot, by shots already in the target folder");
    std::vector<std::string> sweepHeadings{"size"};
    for (uint32_t existing : kSweepFolderShots) sweepHeadings.push_back(Grouped(existing));
    sweepHeadings.push_back("MP/s at " + Grouped(kSweepFolderShots[kSweepTargetFolder]));
    for (uint32_t existing : kSweepFolderShots) sweepHeadings.push_back("sweep/enc " + Grouped(existing));
    TextTable sweeps(sweepHeadings);
    for (const SizeResults& r : results) {
        std::vector<std::string> row{r.shot.Name()};
        for (double perShot : r.sweepPerShot) row.push_back(Ms(perShot));
        row.push_back(Fixed(r.shot.MegaPixels() * 1000 / r.sweepPerShot[kSweepTargetFolder], 0));
        for (double perShot : r.sweepPerShot) row.push_back(Ratio(perShot / r.conversion.encoder));
        sweeps.AddRow(row);
    }
    out += sweeps.Render();

    out += Heading("4. NextShotFileName alone");
    TextTable numberingTable({"names in folder", "per call", "per name, us"});
    for (const NumberingResult& n : numbering) {
        numberingTable.AddRow({Grouped(n.names), Ms(n.milliseconds), Fixed(n.milliseconds * 1000 / n.names, 2)});
    }
    out += numberingTable.Render();

    const uint64_t pixelBytes = largest.shot.bitmap.pixels.size();
    const uint64_t jpegBytes = largest.conversion.jpegBytes;
    const double allowed = kMemoryPixelFactor * pixelBytes + jpegBytes + kMemorySlack;
    const double peakWorkingSet = double(memory.after.peakWorkingSet) - double(memory.before.workingSet);
    const double peakPagefile = double(memory.after.peakPagefile) - double(memory.before.pagefile);
    const double checkWorkingSetPeak = double(check.after.peakWorkingSet) - double(check.before.workingSet);
    const double checkPagefilePeak = double(check.after.peakPagefile) - double(check.before.pagefile);
    const double checkPagefileHeld = double(check.during.pagefile) - double(check.before.pagefile);
    auto closeTo = [](double measured, double expected) { return measured > 0.9 * expected && measured < 1.1 * expected; };
    const bool workingSetPeakHolds = closeTo(checkWorkingSetPeak, kCheckBlockBytes);
    const bool pagefilePeakHolds = closeTo(checkPagefilePeak, kCheckBlockBytes);
    const bool startUpPeakHidesConversion = memory.after.peakWorkingSet == memory.before.peakWorkingSet;

    out += Heading("5. Peak memory of one " + largest.shot.Name() + " conversion, in a fresh process");
    TextTable memoryTable({"", "MiB", "x pixel bytes"});
    memoryTable.AddRow({"pixel bytes of the bitmap", MiB(pixelBytes), "1.00"});
    memoryTable.AddRow({"JPEG output", MiB(jpegBytes), Ratio(jpegBytes / double(pixelBytes))});
    memoryTable.AddRow({"allowed: 1.3 x pixels + JPEG + 8 MiB", MiB(allowed), Ratio(allowed / pixelBytes)});
    memoryTable.AddRow({"peak working set above the start", MiB(peakWorkingSet), Ratio(peakWorkingSet / pixelBytes)});
    memoryTable.AddRow({"peak pagefile usage above the start", MiB(peakPagefile), Ratio(peakPagefile / pixelBytes)});
    out += memoryTable.Render();
    out += "Counter check: " + MiB(kCheckBlockBytes) + " MiB allocated, touched and freed raise PeakWorkingSetSize by " +
           MiB(checkWorkingSetPeak) + " MiB (" + (workingSetPeakHolds ? "a true peak" : "NOT a true peak") +
           "); PagefileUsage rises by " + MiB(checkPagefileHeld) + " MiB while held, PeakPagefileUsage by " +
           MiB(checkPagefilePeak) + " MiB after the free (" + (pagefilePeakHolds ? "a true peak" : "NOT a true peak") +
           ").\n";
    if (startUpPeakHidesConversion) out += "The start-up's peak working set was above the conversion's: not measured.\n";

    out += Heading("Targets");
    TextTable targets({"target", "size", "measured", "limit", ""});
    for (const SizeResults& r : results) {
        if (r.shot.width < kLargeWidth) continue;
        double ratio = r.conversion.conversion / r.conversion.encoder;
        targets.AddRow({"conversion / encoder", r.shot.Name(), Ratio(ratio), Ratio(kConversionTarget),
                        Verdict(ratio <= kConversionTarget)});
    }
    for (const SizeResults& r : results) {
        double ratio = r.sweepPerShot[kSweepTargetFolder] / r.conversion.encoder;
        targets.AddRow({"sweep into " + Grouped(kSweepFolderShots[kSweepTargetFolder]) + " / encoder", r.shot.Name(),
                        Ratio(ratio), Ratio(kSweepTarget), Verdict(ratio <= kSweepTarget)});
    }
    const double measuredPeak = workingSetPeakHolds ? peakWorkingSet : peakPagefile;
    targets.AddRow({std::string("peak memory, MiB (") + (workingSetPeakHolds ? "working set" : "pagefile") + ")",
                    largest.shot.Name(), MiB(measuredPeak), MiB(allowed),
                    Verdict(!startUpPeakHidesConversion && measuredPeak <= allowed)});
    for (const SizeResults& r : results) {
        targets.AddRow({"conversion / cjpeg net", r.shot.Name(), Ratio(r.conversion.conversion / r.cjpeg), "1.00",
                        Verdict(r.conversion.conversion <= r.cjpeg)});
    }
    out += targets.Render();

    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        if (arguments.size() == 4 && arguments[0] == kConvertArgument)
            return ConvertAndRecordMemory(arguments[1], arguments[2], arguments[3]);
        if (arguments.size() == 2 && arguments[0] == kCheckArgument) return HoldBlockAndRecordMemory(arguments[1]);
        if (!arguments.empty()) {
            std::fputs("usage: QuillmereBench.exe (no arguments)\n", stderr);
            return 2;
        }
        return RunBench();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QuillmereBench: %s\n", error.what());
        return 1;
    }
}
