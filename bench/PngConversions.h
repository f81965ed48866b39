#pragma once
// The PNG rows: the product's own decode and encode of PNG screenshots,
// beside ImageMagick's convert, which scripts/bench.sh times natively on the
// same files in the same run. The PNG files are ImageMagick's own encoding
// of the bench's bitmaps (adaptive filters, as a game's libpng writes them),
// so the bench runs in two steps: it writes the bitmaps, bench.sh makes the
// PNG files and times convert, then the bench measures its side.

#include <string>
#include <vector>

inline constexpr char kWritePngSourcesArgument[] = "--write-png-sources";
inline constexpr char kPngSourcesArgument[] = "--png-sources";

// <W>x<H>.bmp for each PNG size into folder.
int WritePngSources(const std::string& folder);

struct PngFigures {
    std::string name;  // <W>x<H>
    double megaPixels = 0;
    std::string pngPath;
    size_t pngBytes = 0;
    double decode = 0;             // ReadPngFile
    double encode = 0;             // EncodeJpeg of that picture
    double convertAndDelete = 0;  // ReadPngFile, WriteJpegFile and DeleteFileA of the source
    double imageMagick = 0;        // convert in.png -quality 75 out.jpg and rm in.png, natively
};

// Peak memory of one conversion of the largest PNG, in a fresh process.
struct PngMemory {
    std::string name;
    double pixelBytes = 0;
    double allowed = 0;  // 1.3 x pixel bytes + 8 MiB
    double peakWorkingSet = 0;
    double peakPagefile = 0;
    bool measured = false;
};

// The program's own sweep, convert and move, of kPngSweepShots copies of a
// PNG in the game's Screenshots folder, per screenshot, each round beside the
// decode and encode alone (ReadPngFile + EncodeJpeg in one set of buffers).
struct PngSweep {
    std::string name;
    std::vector<double> sweeps;
    std::vector<double> alone;
};

// Reads <W>x<H>.png and bench.sh's imagemagick.txt from folder.
std::vector<PngFigures> MeasurePngConversions(const std::string& folder);
std::vector<PngSweep> MeasurePngSweeps(const std::string& folder, const std::string& workFolder);
PngMemory MeasurePngMemory(const std::string& folder, const std::string& workFolder);
// workingSetPeakHolds: what the bitmap row's counter check found.
std::string PngReport(const std::vector<PngFigures>& figures, const std::vector<PngSweep>& sweeps,
                      const PngMemory& memory, bool workingSetPeakHolds);
