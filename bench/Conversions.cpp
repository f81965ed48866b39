/*
 * Generates screenshots and times the encoder alone beside a whole conversion from bitmap file to
 * JPEG file. MeasureConversion warms both up, chooses the number of runs from a second pair, then
 * alternates them and keeps medians and pairwise ratios; MedianOfRounds merges the figures of
 * several such calls. The encoder works on the picture in memory, so a shot must be measured
 * before DropFromMemory empties it.
 */
#include "bench/Conversions.h"

#include "base/ScopedWin.h"
#include "bench/Files.h"
#include "bench/Timing.h"
#include "imaging/PictureFiles.h"
#include "imaging/JpegEncoder.h"
#include "tests/support/ImagingFiles.h"
#include "tools/shots/Shots.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// A new file for every run, all deleted at the end: a flush also commits the
// deletions made before it, which belong to no write being measured.
class NewFiles {
public:
    explicit NewFiles(std::string stem) : stem_(std::move(stem)) {}
    ~NewFiles() {
        for (const std::string& path : paths_) DeleteFileA(path.c_str());
    }
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;

    // The reference points into paths_ and holds only until the next call, which may move the
    // strings.
    const std::string& Next() {
        // Numbered by the files handed out so far: stem0.jpg, stem1.jpg and so on. Keep shortens
        // the list, so a Next after it would give out the kept name again.
        paths_.push_back(stem_ + std::to_string(paths_.size()) + ".jpg");
        return paths_.back();
    }
    // The last file is kept.
    std::string Keep() {
        std::string path = paths_.back();
        paths_.pop_back();
        return path;
    }

private:
    std::string stem_;
    std::vector<std::string> paths_;
};

}  // namespace

Screenshot MakeScreenshot(int width, int height, const std::string& folder) {
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.bmpBytes = shots::BmpFile(shots::MakeShot(width, height));
    shot.bmpPath = folder + "\\" + shot.Name() + ".bmp";
    WriteWholeFile(shot.bmpPath, shot.bmpBytes);
    shot.bitmap = ReadBitmapFile(shot.bmpPath);
    return shot;
}

ConversionFigures MedianOfRounds(const std::vector<ConversionFigures>& rounds) {
    // The last round supplies jpegBytes and conversionOutput, so rounds must not be empty.
    ConversionFigures figures = rounds.back();
    std::vector<double> encoder, conversion;
    figures.conversionPerEncoder.clear();
    for (const ConversionFigures& round : rounds) {
        encoder.push_back(round.encoder);
        conversion.push_back(round.conversion);
        figures.conversionPerEncoder.insert(figures.conversionPerEncoder.end(), round.conversionPerEncoder.begin(),
                                            round.conversionPerEncoder.end());
    }
    figures.encoder = Median(encoder);
    figures.conversion = Median(conversion);
    return figures;
}

void DropFromMemory(Screenshot& shot) {
    shot.bmpBytes = std::string();
    shot.bitmap = Bitmap();
}

ConversionFigures MeasureConversion(const Screenshot& shot, const std::string& folder, int repetitions) {
    ConversionFigures figures;
    std::vector<uint8_t> jpeg;
    figures.jpegBytes = EncodeJpeg(shot.bitmap, kQuality, jpeg).size();

    NewFiles converted(folder + "\\" + shot.Name() + "-converted");
    auto encode = [&] { return Milliseconds([&] { EncodeJpeg(shot.bitmap, kQuality, jpeg); }); };
    auto convert = [&] {
        // The name is made outside the timed part.
        const std::string& output = converted.Next();
        return Milliseconds([&] { WriteJpegFile(ReadBitmapFile(shot.bmpPath), output, kQuality); });
    };
    encode();
    convert();
    // The first pair above is discarded; this second one sets the count. If the budget were 1000
    // ms and the pair took 50 ms, that gives 20 runs, then held between repetitions and
    // kMaximumRepetitions. repetitions must not exceed that maximum, as std::clamp requires.
    const int runs = std::clamp(static_cast<int>(kMeasureBudgetMs / (encode() + convert())), repetitions,
                                kMaximumRepetitions);
    std::vector<double> encoder, conversion;
    for (int i = 0; i < runs; ++i) {
        encoder.push_back(encode());
        conversion.push_back(convert());
        figures.conversionPerEncoder.push_back(conversion.back() / encoder.back());
    }
    figures.encoder = Median(encoder);
    figures.conversion = Median(conversion);
    // Taken off the list before the destructor runs, so the caller gets a file that still exists.
    figures.conversionOutput = converted.Keep();
    return figures;
}
