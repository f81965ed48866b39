#pragma once
// cjpeg.exe, built from the same libjpeg-turbo source, as an outside
// reference: whole runs timed from process start to exit.

#include <string>

class Cjpeg {
public:
    // folder takes the 1x1 bitmap whose runs measure the start-up.
    Cjpeg(std::string program, const std::string& folder);

    struct Times {
        double startUp = 0;  // a run over the 1x1 bitmap
        double net = 0;      // a run over the bitmap less a start-up
    };

    // Runs over the 1x1 bitmap and over the bitmap take turns, so that a
    // drift of the start-up cancels; net is the median of their differences.
    Times Measure(const std::string& bmpPath, const std::string& jpgPath, int repetitions) const;

private:
    double RunMilliseconds(const std::string& bmpPath, const std::string& jpgPath) const;

    std::string program_;
    std::string tinyBmp_;
    std::string tinyJpg_;
};
