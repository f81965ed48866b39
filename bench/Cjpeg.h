#pragma once
// cjpeg.exe, built from the same libjpeg-turbo source, as an outside
// reference: whole runs timed from process start to exit.

#include <functional>
#include <string>
#include <vector>

class Cjpeg {
public:
    // folder takes the 1x1 bitmap whose runs measure the start-up.
    Cjpeg(std::string program, const std::string& folder);

    struct Times {
        double startUp = 0;  // a run over the 1x1 bitmap
        double net = 0;      // a run over the bitmap less a start-up
        double spread = 0;   // half the interquartile range of the net times
        std::vector<double> oursPerNet;  // each run of ours divided by the net time just before it
    };

    struct Job {
        std::string bmpPath;
        std::string jpgPath;
    };

    // Each repetition runs every job once, each after a run over the 1x1
    // bitmap: the start-up's drift cancels in the differences, and a busy
    // moment of the machine falls on every job alike. net is the median of
    // a job's differences. After each job, ours(job) runs our own conversion
    // of the same file and returns its milliseconds.
    std::vector<Times> Measure(const std::vector<Job>& jobs, int repetitions,
                               const std::function<double(size_t job)>& ours) const;

private:
    double RunMilliseconds(const std::string& bmpPath, const std::string& jpgPath) const;

    std::string program_;
    std::string tinyBmp_;
    std::string tinyJpg_;
};
