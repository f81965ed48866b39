// The references that the bench's backlog on every core is held against,
// run natively on the same files:
//   write-sources FOLDER      the backlog's screenshots, a folder per kind
//   write-large-among-small FOLDER
//                             a 16384x16384 bitmap among eight of 640x480,
//                             which only the program's sweep converts
//   convert SET WORK          the sweep's job in one 64-bit process, one file
//                             after another: read, decode, libjpeg-turbo, one
//                             write, fsync, unlink
//   imagemagick SET WORK      /usr/bin/convert in -quality 75 out.jpg, then
//                             rm in, file by file
// Each run copies the set into WORK first, flushed, as the game leaves its
// screenshots, and prints the milliseconds per screenshot and the peak
// memory in bytes (above the start for convert; the largest convert's own
// for ImageMagick).

#include "imaging/BitmapDecoder.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PngDecoder.h"
#include "tests/support/ImagingInMemory.h"
#include "tools/shots/Shots.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kQuality = 75;
constexpr int kGrain = 24;

struct BacklogSet {
    const char* name;
    int width, height, count;
    bool png;
};

// Per screenshot: 40 bitmap frames and 30 PNG frames at 1920x1080, and 10 of
// each at 3840x2160.
constexpr BacklogSet kSets[] = {
    {"bitmaps-1920x1080", 1920, 1080, 40, false},
    {"pngs-1920x1080", 1920, 1080, 30, true},
    {"bitmaps-3840x2160", 3840, 2160, 10, false},
    {"pngs-3840x2160", 3840, 2160, 10, true},
};

// ImageMagick's policy on Debian refuses pictures over 16,000 pixels wide,
// so the large one is the sweep's alone: its peak shows the budget's rule.
constexpr int kSmallAround = 8;
constexpr int kLargeSide = 16384;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

std::vector<uint8_t> ReadAll(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) Fail("cannot open " + path.string());
    std::vector<uint8_t> bytes(static_cast<size_t>(fs::file_size(path)));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) Fail("cannot read " + path.string());
        done += static_cast<size_t>(got);
    }
    close(fd);
    return bytes;
}

void WriteFlushed(const fs::path& path, const void* bytes, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) Fail("cannot create " + path.string());
    const auto* next = static_cast<const uint8_t*>(bytes);
    for (size_t left = size; left > 0;) {
        const ssize_t put = write(fd, next, left);
        if (put <= 0) Fail("cannot write " + path.string());
        next += put;
        left -= static_cast<size_t>(put);
    }
    if (fsync(fd) != 0) Fail("cannot flush " + path.string());
    close(fd);
}

// The scene with the fine grain of a game's textures, which the PNGs of a
// real session take about 6 MB at 1920x1080 for.
shots::Picture Textured(shots::Picture picture, unsigned seed) {
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& sample : picture.bgr) {
        state = state * 1664525 + 1013904223;
        const int grain = static_cast<int>(state >> 24) % (2 * kGrain + 1) - kGrain;
        sample = static_cast<uint8_t>(std::clamp(sample + grain, 0, 255));
    }
    return picture;
}

int WriteSources(const fs::path& folder) {
    for (const BacklogSet& set : kSets) {
        const fs::path setFolder = folder / set.name;
        fs::create_directories(setFolder);
        for (int i = 0; i < set.count; ++i) {
            const shots::Picture picture =
                Textured(shots::MakeShot(set.width, set.height, static_cast<unsigned>(i)), static_cast<unsigned>(i));
            char name[32];
            std::snprintf(name, sizeof name, set.png ? "Shot%05d.png" : "shot%04d.bmp", i);
            // The PNGs as the patch writes them.
            const std::string file = set.png ? shots::PngFile(picture) : shots::BmpFile(picture);
            WriteFlushed(setFolder / name, file.data(), file.size());
        }
    }
    return 0;
}

int WriteLargeAmongSmall(const fs::path& folder) {
    fs::create_directories(folder);
    for (int i = 0; i <= kSmallAround; ++i) {
        const bool large = i == kSmallAround / 2;
        const shots::Picture picture = large ? shots::MakeShot(kLargeSide, kLargeSide, static_cast<unsigned>(i))
                                             : Textured(shots::MakeShot(640, 480, static_cast<unsigned>(i)),
                                                        static_cast<unsigned>(i));
        char name[32];
        std::snprintf(name, sizeof name, "shot%04d.bmp", i);
        const std::string file = shots::BmpFile(picture);
        WriteFlushed(folder / name, file.data(), file.size());
    }
    return 0;
}

// The set's files copied into work/game, flushed; returns their paths.
std::vector<fs::path> CopySet(const fs::path& set, const fs::path& work) {
    const fs::path game = work / "game";
    fs::remove_all(game);
    fs::create_directories(game);
    std::vector<fs::path> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(set)) copies.push_back(game / entry.path().filename());
    std::sort(copies.begin(), copies.end());
    // Copied by the system, so that no buffer of this process counts in its peak.
    for (const fs::path& copy : copies) {
        fs::copy_file(set / copy.filename(), copy);
        const int fd = open(copy.c_str(), O_WRONLY);
        if (fd < 0 || fsync(fd) != 0) Fail("cannot flush " + copy.string());
        close(fd);
    }
    return copies;
}

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int Convert(const fs::path& set, const fs::path& work) {
    const std::vector<fs::path> sources = CopySet(set, work);
    const long before = ResidentBytes();
    Bitmap picture;
    std::vector<uint8_t> jpeg;
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& source : sources) {
        const std::vector<uint8_t> bytes = ReadAll(source);
        MemoryByteSource memory(bytes);
        if (source.extension() == ".png") {
            DecodePng(memory, picture);
        } else {
            DecodeBitmap(memory, picture);
        }
        const std::span<const uint8_t> output = EncodeJpeg(picture, kQuality, jpeg);
        fs::path target = source;
        WriteFlushed(target.replace_extension(".jpg"), output.data(), output.size());
        if (unlink(source.c_str()) != 0) Fail("cannot delete " + source.string());
    }
    const double milliseconds = Since(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld\n", milliseconds / sources.size(), usage.ru_maxrss * 1024 - before);
    fs::remove_all(work / "game");
    return 0;
}

int ImageMagick(const fs::path& set, const fs::path& work) {
    const std::vector<fs::path> sources = CopySet(set, work);
    long peak = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& source : sources) {
        fs::path target = source;
        target.replace_extension(".jpg");
        std::string in = source.string(), out = target.string();
        std::string program = "/usr/bin/convert", quality = "-quality", value = std::to_string(kQuality);
        char* arguments[] = {program.data(), in.data(), quality.data(), value.data(), out.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) Fail("cannot start convert");
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail("convert failed on " + in);
        peak = std::max(peak, usage.ru_maxrss * 1024);
        if (unlink(source.c_str()) != 0) Fail("cannot delete " + in);
    }
    const double milliseconds = Since(start);
    std::printf("%.3f %ld\n", milliseconds / sources.size(), peak);
    fs::remove_all(work / "game");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (arguments.size() == 2 && arguments[0] == "write-sources") return WriteSources(arguments[1]);
        if (arguments.size() == 2 && arguments[0] == "write-large-among-small")
            return WriteLargeAmongSmall(arguments[1]);
        if (arguments.size() == 3 && arguments[0] == "convert") return Convert(arguments[1], arguments[2]);
        if (arguments.size() == 3 && arguments[0] == "imagemagick") return ImageMagick(arguments[1], arguments[2]);
        std::fputs("usage: QuillmereNativeReference write-sources FOLDER | write-large-among-small FOLDER |\n"
                   "       convert SET WORK | imagemagick SET WORK\n",
                   stderr);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QuillmereNativeReference: %s\n", error.what());
        return 1;
    }
}
