/*
 * Times the decode, encode, conversion and sweep of PNG files, takes a child process's memory
 * counters, and turns the figures into report sections 7, 7b and 8. NameOf's text for an entry of
 * kPngSizes ties the steps together: it names the bitmap written, the PNG read and the line looked
 * up in imagemagick.txt. The Measure functions hand their results on as plain structs, and
 * PngReport formats these and judges them against the limits. A missing ImageMagick figure, an
 * unexpected picture width or a PNG left behind by the sweep ends the measurement with an
 * exception.
 */
#include "bench/PngConversions.h"

#include "base/AnsiText.h"
#include "bench/Conversions.h"
#include "bench/Files.h"
#include "bench/PeakMemory.h"
#include "bench/SweepDriver.h"
#include "bench/TextTable.h"
#include "bench/Timing.h"
#include "imaging/PictureFiles.h"
#include "imaging/JpegEncoder.h"
#include "tests/support/ImagingFiles.h"
#include "tools/shots/Shots.h"

#include <windows.h>

#include <array>
#include <sstream>
#include <stdexcept>

namespace {

struct PngSize {
    int width;
    int height;
};
// Keep the largest size last: MeasurePngMemory takes back() as the largest picture.
constexpr std::array kPngSizes{PngSize{1920, 1080}, PngSize{3840, 2160}};
constexpr int kPngRepetitions = 7;
// The report's row label spells out this factor and the slack below as "1.3 x pixels + 8 MiB", so
// a change here needs the label changed too.
constexpr double kPngMemoryPixelFactor = 1.3;
constexpr double kPngMemorySlack = 8.0 * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr uint32_t kPngSweepShots = 10;
constexpr int kPngSweepRounds = 5;
// Upper limit for the median of sweep time over decode and encode time: 1.15 lets the sweep cost
// 15 percent more than the bare conversion.
constexpr double kPngSweepTarget = 1.15;

std::string NameOf(const PngSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// bench.sh's lines: <W>x<H> <milliseconds>.
double ImageMagickMilliseconds(const std::string& folder, const std::string& name) {
    std::istringstream lines(ReadWholeFile(folder + "\\imagemagick.txt"));
    std::string size;
    double milliseconds = 0;
    // Reading stops at the end of the text or at the first pair that does not parse, and both end
    // in the exception below. For a line "1920x1080 41.5" the name 1920x1080 gives 41.5.
    while (lines >> size >> milliseconds) {
        if (size == name) return milliseconds;
    }
    throw std::runtime_error("no ImageMagick figure for " + name + " in " + folder + "\\imagemagick.txt");
}

}  // namespace

int WritePngSources(const std::string& folder) {
    for (const PngSize& size : kPngSizes) {
        WriteWholeFile(folder + "\\" + NameOf(size) + ".bmp", shots::BmpFile(shots::MakeShot(size.width, size.height)));
    }
    return 0;
}

std::vector<PngFigures> MeasurePngConversions(const std::string& folder) {
    std::vector<PngFigures> all;
    for (const PngSize& size : kPngSizes) {
        PngFigures figures;
        figures.name = NameOf(size);
        // One factor is made a double first, so the product is not computed in int: 1920 x 1080
        // gives 2.0736.
        figures.megaPixels = size.width * static_cast<double>(size.height) / 1e6;
        figures.pngPath = folder + "\\" + figures.name + ".png";
        // The bytes stay in memory because each conversion run below deletes its source and needs
        // a fresh copy.
        const std::string png = ReadWholeFile(figures.pngPath);
        figures.pngBytes = png.size();
        figures.imageMagick = ImageMagickMilliseconds(folder, figures.name);

        // One set of buffers for every run, as a sweep keeps them.
        ConversionBuffers buffers;
        const std::wstring pngPath = WideFromAnsi(figures.pngPath);
        // This first read is outside the timings. It checks the picture's width and lets the
        // buffers be used once before the measured runs.
        const Bitmap& picture = ReadPngFile(pngPath, buffers);
        if (picture.width != static_cast<uint32_t>(size.width)) throw std::runtime_error("the PNG has another size");
        figures.decode = MedianMilliseconds(kPngRepetitions, [&] { ReadPngFile(pngPath, buffers); });
        std::vector<uint8_t> jpeg;
        // Encodes the picture that the last ReadPngFile left in the buffers, so the decode runs
        // must come before this line.
        figures.encode = MedianMilliseconds(kPngRepetitions, [&] { EncodeJpeg(buffers.picture, kQuality, jpeg); });
        const std::string source = folder + "\\source.png";
        const std::wstring wideSource = WideFromAnsi(source);
        const std::string output = folder + "\\output.jpg";
        // The callback returns its own milliseconds, so only the inner block counts: writing the
        // source copy and removing the previous output stay outside the figure. The source's
        // deletion is inside, to match the "rm" in ImageMagick's figure.
        figures.convertAndDelete = MedianOfFixedRuns(kPngRepetitions, [&] {
            WriteFileToDisk(source, png);
            // On the first run there may be no output yet, so the result is ignored.
            DeleteFileA(output.c_str());
            return Milliseconds([&] {
                if (!WriteJpegFile(ReadPngFile(wideSource, buffers), output, kQuality, buffers))
                    throw std::runtime_error("cannot create " + output);
                DeleteFileOrThrow(source);
            });
        });
        DeleteFileA(output.c_str());
        all.push_back(figures);
    }
    return all;
}

std::vector<PngSweep> MeasurePngSweeps(const std::string& folder, const std::string& workFolder) {
    const std::string gameFolder = workFolder + "\\png-game";
    const std::string screenshots = gameFolder + "\\Screenshots";
    const std::string targetFolder = workFolder + "\\png-shots";
    // The parent comes before its Screenshots folder, as CreateDirectoryA makes one level at a
    // time. The results are ignored, which lets folders from an earlier run be used again.
    for (const std::string& made : {gameFolder, screenshots, targetFolder}) CreateDirectoryA(made.c_str(), nullptr);
    WriteWholeFile(gameFolder + "\\UnrealTournament.exe", {});
    // One driver serves all sizes, so the program's window is set up once and its start-up is in
    // no round's time.
    SweepDriver driver(SweepAction::ConvertAndMove, gameFolder, targetFolder);
    std::vector<PngSweep> all;
    for (const PngSize& size : kPngSizes) {
        PngSweep sweep;
        sweep.name = NameOf(size);
        const std::string pngPath = folder + "\\" + sweep.name + ".png";
        const std::string png = ReadWholeFile(pngPath);
        const std::wstring widePngPath = WideFromAnsi(pngPath);
        ConversionBuffers buffers;
        std::vector<uint8_t> jpeg;
        for (int round = 0; round < kPngSweepRounds; ++round) {
            for (uint32_t i = 1; i <= kPngSweepShots; ++i) {
                WriteFileToDisk(screenshots + "\\Shot" + std::to_string(i) + ".png", png);
            }
            // The driver times the whole sweep; dividing by the ten copies gives the time per
            // screenshot, the same unit as the single conversion measured below.
            sweep.sweeps.push_back(driver.SweepMilliseconds() / kPngSweepShots);
            // Clears Shot 1 to 10 from the target folder, so that the next round's sweep starts
            // with an empty one and can use the same numbers.
            for (uint32_t number = 1; number <= kPngSweepShots; ++number) DeleteFileOrThrow(ShotPath(targetFolder, number, ".jpg"));
            // A PNG still here means the sweep took fewer than the ten shots its time was divided
            // by, which would make the figure too low.
            if (!SortedNames(screenshots).empty()) throw std::runtime_error("the sweep left PNGs in " + screenshots);
            // Measured in the same round as the sweep, so that a slow spell of the machine tends
            // to weigh on both halves of the pair. The report's text states the 3 runs in words.
            sweep.alone.push_back(MedianMilliseconds(3, [&] {
                EncodeJpeg(ReadPngFile(widePngPath, buffers), kQuality, jpeg);
            }));
        }
        all.push_back(sweep);
    }
    return all;
}

PngMemory MeasurePngMemory(const std::string& folder, const std::string& workFolder) {
    const PngSize& largest = kPngSizes.back();
    PngMemory memory;
    memory.name = NameOf(largest);
    // Three bytes a pixel: 3840 x 2160 gives 24,883,200 bytes, about 23.7 MiB. With the factor and
    // the slack, 40,736,768 bytes are allowed, about 38.8 MiB.
    memory.pixelBytes = 3.0 * largest.width * largest.height;
    memory.allowed = kPngMemoryPixelFactor * memory.pixelBytes + kPngMemorySlack;
    const CountersAround counters = MeasureConversionMemory(folder + "\\" + memory.name + ".png",
                                                            workFolder + "\\memory-png.jpg", workFolder + "\\memory-png.txt");
    // Peak after the conversion less the usage before it. The counters are unsigned, so both are
    // made doubles first; a smaller peak then gives a negative number instead of wrapping to a
    // huge one.
    memory.peakWorkingSet = static_cast<double>(counters.after.peakWorkingSet) - static_cast<double>(counters.before.workingSet);
    memory.peakPagefile = static_cast<double>(counters.after.peakPagefile) - static_cast<double>(counters.before.pagefile);
    // A process's peak does not fall. If it did not rise either, an earlier moment had already
    // reached it and it says nothing about the conversion; the report then prints MISSED.
    memory.measured = counters.after.peakWorkingSet > counters.before.peakWorkingSet;
    return memory;
}

std::string PngReport(const std::vector<PngFigures>& figures, const std::vector<PngSweep>& sweeps,
                      const PngMemory& memory, bool workingSetPeakHolds) {
    std::string out = "\n7. PNG screenshots: the product's own decode and encode, and ImageMagick's convert\n\n";
    TextTable table({"size", "PNG KiB", "ReadPngFile", "EncodeJpeg", "decode+encode", "MP/s", "conversion+delete",
                     "ImageMagick+rm", "ours/IM"});
    for (const PngFigures& f : figures) {
        const double alone = f.decode + f.encode;
        table.AddRow({f.name, Fixed(f.pngBytes / 1024.0, 0), Fixed(f.decode, 1), Fixed(f.encode, 1), Fixed(alone, 1),
                      Fixed(f.megaPixels * 1000 / alone, 0), Fixed(f.convertAndDelete, 1), Fixed(f.imageMagick, 1),
                      Fixed(f.convertAndDelete / f.imageMagick, 2)});
    }
    out += table.Render();
    out += "Medians of ";
    out += std::to_string(kPngRepetitions);
    out += " runs in one set of buffers. conversion+delete: ReadPngFile, WriteJpegFile and DeleteFileA of a\n"
           "fresh copy of the PNG; ImageMagick+rm: native 64-bit /usr/bin/convert in.png -quality 75 out.jpg,\n"
           "then rm in.png, timed by scripts/bench.sh on the same files (the median of as many runs).\n"
           "The PNG files: ImageMagick's PNG24 encoding of the bench's screenshots.\n";

    out += "\n7b. The sweep of " + std::to_string(kPngSweepShots) +
           " PNGs in the Screenshots folder, convert and move, per screenshot, against decode + encode alone\n\n";
    TextTable sweepTable({"size", "sweep", "decode+encode", "sweep/alone", "spread", "limit", ""});
    for (const PngSweep& sweep : sweeps) {
        std::vector<double> ratios;
        // Each round added one value to both vectors, so index i pairs the two times of the same
        // round. A sweep at 110 ms beside 100 ms alone gives 1.10, within the limit.
        for (size_t i = 0; i < sweep.sweeps.size(); ++i) ratios.push_back(sweep.sweeps[i] / sweep.alone[i]);
        const PairedRatio ratio = RatioOfPairs(ratios);
        sweepTable.AddRow({sweep.name, Fixed(Median(sweep.sweeps), 1), Fixed(Median(sweep.alone), 1),
                           Fixed(ratio.median, 2), Fixed(ratio.low, 2) + "-" + Fixed(ratio.high, 2),
                           Fixed(kPngSweepTarget, 2), ratio.median <= kPngSweepTarget ? "met" : "MISSED"});
    }
    out += sweepTable.Render();
    out += "Each of " + std::to_string(kPngSweepRounds) +
           " rounds: the program's TimerTimer sweeps the copies into an empty target folder, then\n"
           "ReadPngFile + EncodeJpeg alone (the median of 3 runs); sweep/alone: the median of the rounds' ratios.\n";

    out += "\n8. Peak memory of one " + memory.name + " PNG conversion, in a fresh process\n\n";
    TextTable peak({"", "MiB", "x pixel bytes"});
    peak.AddRow({"pixel bytes of the picture", Fixed(memory.pixelBytes / kMiB, 1), "1.00"});
    peak.AddRow({"allowed: 1.3 x pixels + 8 MiB", Fixed(memory.allowed / kMiB, 1), Fixed(memory.allowed / memory.pixelBytes, 2)});
    peak.AddRow({"peak working set above the start", Fixed(memory.peakWorkingSet / kMiB, 1),
                 Fixed(memory.peakWorkingSet / memory.pixelBytes, 2)});
    peak.AddRow({"peak pagefile usage above the start", Fixed(memory.peakPagefile / kMiB, 1),
                 Fixed(memory.peakPagefile / memory.pixelBytes, 2)});
    out += peak.Render();
    // The target is judged by one counter alone: the working set if the check with the held block
    // confirmed its peak, otherwise the pagefile usage. The table above shows both.
    const double measured = workingSetPeakHolds ? memory.peakWorkingSet : memory.peakPagefile;
    out += std::string("Target (") + (workingSetPeakHolds ? "working set" : "pagefile") + ", the counter that section 5's check holds true): " +
           Fixed(measured / kMiB, 1) + " MiB of " + Fixed(memory.allowed / kMiB, 1) + " MiB allowed: " +
           (memory.measured && measured <= memory.allowed ? "met" : "MISSED") + ".\n";
    return out;
}
