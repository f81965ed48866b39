#include "bench/Cjpeg.h"

#include "bench/Conversions.h"
#include "bench/Files.h"
#include "bench/Processes.h"
#include "bench/Timing.h"
#include "tools/shots/Shots.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

constexpr DWORD kPauseMs = 30;

}  // namespace

Cjpeg::Cjpeg(std::string program, const std::string& folder)
    : program_(std::move(program)), tinyBmp_(folder + "\\1x1.bmp"), tinyJpg_(folder + "\\1x1-cjpeg.jpg") {
    if (!FileExists(program_)) throw std::runtime_error(program_ + " is missing: run scripts/build-deps.sh");
    WriteFileBytes(tinyBmp_, shots::BmpFile(shots::MakeShot(1, 1)));
}

Cjpeg::Times Cjpeg::Measure(const std::string& bmpPath, const std::string& jpgPath, int repetitions) const {
    RunMilliseconds(tinyBmp_, tinyJpg_);
    RunMilliseconds(bmpPath, jpgPath);
    std::vector<double> startUps, nets;
    for (int i = 0; i < repetitions; ++i) {
        double startUp = RunMilliseconds(tinyBmp_, tinyJpg_);
        startUps.push_back(startUp);
        nets.push_back(RunMilliseconds(bmpPath, jpgPath) - startUp);
    }
    return {Median(startUps), Median(nets)};
}

// Each run starts after a pause: Wine is still tearing the last process
// down when its handle is signalled, and a start in that time takes longer.
double Cjpeg::RunMilliseconds(const std::string& bmpPath, const std::string& jpgPath) const {
    Sleep(kPauseMs);
    const std::string arguments = "-dct float -quality " + std::to_string(kQuality) + " -baseline -outfile " +
                                  Quoted(jpgPath) + " " + Quoted(bmpPath);
    Stopwatch watch;
    unsigned long exitCode = RunProgram(program_, arguments);
    double milliseconds = watch.Milliseconds();
    if (exitCode != 0) throw std::runtime_error("cjpeg.exe failed on " + bmpPath);
    return milliseconds;
}
