/*
 * Repeats the sweep's work as separate Windows and imaging calls, each run through Timed, which
 * adds its duration to one field of SweepSteps. A screenshot is read, encoded, written to a
 * temporary, flushed, closed, renamed to its shot name and only then deleted. One set of buffers
 * and one numbering last for the whole loop.
 */
#include "bench/SteppedSweep.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "bench/Timing.h"
#include "imaging/BitmapFile.h"
#include "imaging/JpegEncoder.h"
#include "sweep/ShotNames.h"
#include "sweep/SweepFiles.h"

#include <span>
#include <stdexcept>
#include <vector>

namespace {

// Adds the call's milliseconds to milliseconds and hands its result on.
template <class Call>
decltype(auto) Timed(double& milliseconds, Call&& call) {
    // The destructor adds the time after the call's result has been made, so Timed can return that
    // result directly, whether a value, a reference or nothing.
    class AddWhenDone {
    public:
        explicit AddWhenDone(double& sum) : sum_(sum) {}
        ~AddWhenDone() { sum_ += watch_.Milliseconds(); }

    private:
        double& sum_;
        Stopwatch watch_;
    } addWhenDone(milliseconds);
    return call();
}

}  // namespace

SweepSteps SweepSteps::PerShot(unsigned shots) const {
    SweepSteps per = *this;
    for (double* figure : {&per.search, &per.readBitmapFile, &per.encodeJpeg, &per.create, &per.write, &per.flush,
                           &per.close, &per.nextShotFileName, &per.rename, &per.deleteSource, &per.loop}) {
        *figure /= shots;
    }
    return per;
}

SweepSteps SteppedSweep(const std::string& gameFolder, const std::string& targetFolder, int quality) {
    SweepSteps steps;
    Stopwatch loop;
    std::vector<Screenshot> screenshots = Timed(steps.search, [&] { return ListScreenshots(gameFolder); });
    ConversionBuffers buffers;
    ShotNumbering numbering;
    // The sweep's first temporary name: one output at a time takes it.
    const std::string temporary = targetFolder + "\\" + TemporaryName(0);
    for (const Screenshot& shot : screenshots) {
        const std::wstring source = WideFromAnsi(shot.folder) + L"\\" + shot.name;
        const Bitmap& screenshot =
            Timed(steps.readBitmapFile, [&]() -> const Bitmap& { return ReadBitmapFile(source, buffers); });
        std::span<const uint8_t> jpeg =
            Timed(steps.encodeJpeg, [&] { return EncodeJpeg(screenshot, quality, buffers.jpeg); });
        ScopedHandle file = Timed(steps.create, [&] {
            return ScopedHandle(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        });
        if (!file) throw std::runtime_error("cannot create " + temporary);
        DWORD written = 0;
        if (!Timed(steps.write, [&] {
                return WriteFile(file.get(), jpeg.data(), static_cast<DWORD>(jpeg.size()), &written, nullptr);
            }) ||
            written != jpeg.size()) {
            throw std::runtime_error("cannot write " + temporary);
        }
        if (!Timed(steps.flush, [&] { return FlushFileBuffers(file.get()); }))
            throw std::runtime_error("cannot flush " + temporary);
        // The file was opened without sharing, so it must be closed before the rename can succeed.
        Timed(steps.close, [&] { file.reset(); });
        const std::string output =
            Timed(steps.nextShotFileName, [&] { return numbering.NextPath(targetFolder, ".jpg"); });
        // Without MOVEFILE_REPLACE_EXISTING, an output of that name makes the rename fail instead
        // of being overwritten.
        if (!Timed(steps.rename, [&] { return MoveFileExA(temporary.c_str(), output.c_str(), MOVEFILE_WRITE_THROUGH); }))
            throw std::runtime_error("cannot rename " + temporary);
        Timed(steps.deleteSource, [&] { DeleteFileW(source.c_str()); });
    }
    // Includes the search and the untimed code between the calls, so it is not just the sum of the
    // other fields.
    steps.loop = loop.Milliseconds();
    return steps;
}
