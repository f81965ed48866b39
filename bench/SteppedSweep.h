#pragma once
// The convert loop of a sweep, call for call as the program makes it, with a
// stopwatch around each call: what the time of a real sweep is made of.

#include <string>

// Milliseconds summed over the screenshots of one sweep.
struct SweepSteps {
    double search = 0;  // collecting the screenshots' names
    double readBitmapFile = 0;
    // WriteJpegFile, call by call: the encoder, then the temporary
    double encodeJpeg = 0;
    double create = 0;
    double write = 0;
    double flush = 0;
    double close = 0;
    // the temporary given its shot name
    double nextShotFileName = 0;
    double rename = 0;
    double deleteSource = 0;
    double loop = 0;  // the whole loop, timed around it

    SweepSteps PerShot(unsigned shots) const;
};

// Converts every shot*.bmp of gameFolder into targetFolder at quality, as
// the sweep's convert and move does.
SweepSteps SteppedSweep(const std::string& gameFolder, const std::string& targetFolder, int quality);
