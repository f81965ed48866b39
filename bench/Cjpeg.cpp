/*
 * Times an outside encoder process against the bench's own conversion, job by job. The constructor
 * writes a 1x1 bitmap, Measure runs the program over it before each job's bitmap and takes that
 * time off, and RunMilliseconds starts, times and checks each process. Medians and spreads are
 * worked out once every repetition is in.
 */
#include "bench/Cjpeg.h"

#include "bench/Conversions.h"
#include "bench/Files.h"
#include "bench/Processes.h"
#include "bench/Timing.h"
#include "tools/shots/Shots.h"

#include <algorithm>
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
    WriteWholeFile(tinyBmp_, shots::BmpFile(shots::MakeShot(1, 1)));
}

std::vector<Cjpeg::Times> Cjpeg::Measure(const std::vector<Job>& jobs, int repetitions,
                                         const std::function<double(size_t job)>& ours) const {
    // The result is dropped: this run only keeps the cost of a first start out of the figures.
    RunMilliseconds(tinyBmp_, tinyJpg_);
    std::vector<std::vector<double>> startUps(jobs.size()), nets(jobs.size()), oursPerNet(jobs.size());
    for (int i = 0; i < repetitions; ++i) {
        for (size_t job = 0; job < jobs.size(); ++job) {
            double startUp = RunMilliseconds(tinyBmp_, tinyJpg_);
            startUps[job].push_back(startUp);
            nets[job].push_back(RunMilliseconds(jobs[job].bmpPath, jobs[job].jpgPath) - startUp);
            oursPerNet[job].push_back(ours(job) / nets[job].back());
        }
    }
    std::vector<Times> times;
    for (size_t job = 0; job < jobs.size(); ++job) {
        std::vector<double>& net = nets[job];
        // net refers to nets[job], so run order is lost here; the ratios were taken earlier and
        // keep theirs.
        std::sort(net.begin(), net.end());
        // Quartiles by index: of 8 sorted values, half of net[6] - net[2]. At least one repetition
        // is needed, or there is no element to read.
        double spread = (net[net.size() * 3 / 4] - net[net.size() / 4]) / 2;
        times.push_back({Median(startUps[job]), Median(net), spread, oursPerNet[job]});
    }
    return times;
}

// Each run starts after a pause: Wine is still tearing the last process
// down when its handle is signalled, and a start in that time takes longer.
double Cjpeg::RunMilliseconds(const std::string& bmpPath, const std::string& jpgPath) const {
    // The pause ends before the stopwatch starts, so it is not part of the time.
    Sleep(kPauseMs);
    const std::string arguments = "-dct float -quality " + std::to_string(kQuality) + " -baseline -outfile " +
                                  Quoted(jpgPath) + " " + Quoted(bmpPath);
    Stopwatch watch;
    unsigned long exitCode = RunProgram(program_, arguments);
    double milliseconds = watch.Milliseconds();
    if (exitCode != 0) throw std::runtime_error("cjpeg.exe failed on " + bmpPath);
    return milliseconds;
}
