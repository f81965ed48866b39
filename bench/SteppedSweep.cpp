#include "bench/SteppedSweep.h"

#include "base/ScopedWin.h"
#include "bench/Timing.h"
#include "imaging/BitmapFile.h"
#include "imaging/JpegEncoder.h"
#include "sweep/ShotNames.h"
#include "ui/FrmQuillmere.h"

#include <span>
#include <stdexcept>
#include <vector>

namespace {

// Adds the call's milliseconds to milliseconds and hands its result on.
template <class Call>
decltype(auto) Timed(double& milliseconds, Call&& call) {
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
    std::vector<std::string> names = Timed(steps.search, [&] {
        std::vector<std::string> found;
        WIN32_FIND_DATAA entry;
        ScopedFindHandle search(FindFirstFileA((gameFolder + "\\shot*.bmp").c_str(), &entry));
        if (search) {
            do {
                if (IsShotName(entry.cFileName, ".bmp")) found.emplace_back(entry.cFileName);
            } while (FindNextFileA(search.get(), &entry));
        }
        return found;
    });
    ConversionBuffers buffers;
    // The sweep's own temporaries are numbered the same way; one at a time.
    const std::string temporary = targetFolder + "\\~quill00000000.tmp";
    for (const std::string& name : names) {
        const std::string source = gameFolder + "\\" + name;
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
        Timed(steps.close, [&] { file.reset(); });
        const std::string output =
            Timed(steps.nextShotFileName, [&] { return TFrmQuillmere::NextShotFileName(targetFolder, ".jpg"); });
        if (!Timed(steps.rename, [&] { return MoveFileExA(temporary.c_str(), output.c_str(), MOVEFILE_WRITE_THROUGH); }))
            throw std::runtime_error("cannot rename " + temporary);
        Timed(steps.deleteSource, [&] { DeleteFileA(source.c_str()); });
    }
    steps.loop = loop.Milliseconds();
    return steps;
}
