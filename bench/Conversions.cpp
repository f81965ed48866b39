#include "bench/Conversions.h"

#include "base/ScopedWin.h"
#include "bench/Files.h"
#include "bench/Timing.h"
#include "imaging/BitmapDecoder.h"
#include "imaging/BitmapFile.h"
#include "imaging/ByteSource.h"
#include "imaging/JpegEncoder.h"
#include "tools/shots/Shots.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// The settings of WriteJpegFile, with libjpeg's own memory destination and
// error handling: the picture is ours and valid, so an error exit, which
// ends the process with libjpeg's message, would be a fault of the bench.
size_t EncodeWithLibjpeg(const Bitmap& bitmap, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* output = nullptr;
    unsigned long outputBytes = 0;
    jpeg_mem_dest(&cinfo, &output, &outputBytes);

    cinfo.image_width = bitmap.width;
    cinfo.image_height = bitmap.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t{bitmap.width} * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bitmap.pixels.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(output);
    return outputBytes;
}

ScopedHandle CreateForWriting(const std::string& path) {
    ScopedHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw std::runtime_error("cannot create " + path);
    return file;
}

void WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size())
        throw std::runtime_error("cannot write a file");
}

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

    const std::string& Next() {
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
    WriteFileBytes(shot.bmpPath, shot.bmpBytes);
    shot.bitmap = ReadBitmapFile(shot.bmpPath);
    return shot;
}

ConversionFigures MedianOfRounds(const std::vector<ConversionFigures>& rounds) {
    ConversionFigures figures = rounds.back();
    for (double ConversionFigures::*figure :
         {&ConversionFigures::encoder, &ConversionFigures::encodeJpeg, &ConversionFigures::readBitmapFile,
          &ConversionFigures::decode, &ConversionFigures::unflushedWrite, &ConversionFigures::flush,
          &ConversionFigures::deleteSource, &ConversionFigures::conversion}) {
        std::vector<double> values;
        for (const ConversionFigures& round : rounds) values.push_back(round.*figure);
        figures.*figure = Median(values);
    }
    return figures;
}

void DropFromMemory(Screenshot& shot) {
    shot.bmpBytes = std::string();
    shot.bitmap = Bitmap();
}

ConversionFigures MeasureConversion(const Screenshot& shot, const std::string& folder, int repetitions) {
    ConversionFigures figures;
    const std::string stem = folder + "\\" + shot.Name();

    figures.encoder =
        MedianMilliseconds(repetitions, [&] { figures.jpegBytes = EncodeWithLibjpeg(shot.bitmap, kQuality); });
    std::vector<uint8_t> jpeg;
    figures.encodeJpeg = MedianMilliseconds(repetitions, [&] { jpeg = EncodeJpeg(shot.bitmap, kQuality); });
    if (jpeg.size() != figures.jpegBytes)
        throw std::runtime_error("EncodeJpeg and libjpeg differ in size at " + shot.Name());

    figures.readBitmapFile = MedianMilliseconds(repetitions, [&] { ReadBitmapFile(shot.bmpPath); });
    figures.decode = MedianMilliseconds(repetitions, [&] {
        MemoryByteSource source(
            std::span(reinterpret_cast<const uint8_t*>(shot.bmpBytes.data()), shot.bmpBytes.size()));
        DecodeBitmap(source);
    });

    NewFiles written(stem + "-write");
    figures.unflushedWrite = MedianOfRuns(repetitions, [&] {
        Stopwatch watch;
        WriteAll(CreateForWriting(written.Next()).get(), jpeg);
        return watch.Milliseconds();
    });
    figures.flush = MedianOfRuns(repetitions, [&] {
        ScopedHandle file = CreateForWriting(written.Next());
        WriteAll(file.get(), jpeg);
        Stopwatch watch;
        if (!FlushFileBuffers(file.get())) throw std::runtime_error("cannot flush a file");
        return watch.Milliseconds();
    });

    const std::string source = stem + "-source.bmp";
    figures.deleteSource = MedianOfRuns(repetitions, [&] {
        WriteFileToDisk(source, shot.bmpBytes);
        Stopwatch watch;
        DeleteFileOrThrow(source);
        return watch.Milliseconds();
    });

    NewFiles converted(stem + "-converted");
    figures.conversion = MedianOfRuns(repetitions, [&] {
        const std::string& output = converted.Next();
        Stopwatch watch;
        WriteJpegFile(ReadBitmapFile(shot.bmpPath), output, kQuality);
        return watch.Milliseconds();
    });
    figures.conversionOutput = converted.Keep();
    return figures;
}
