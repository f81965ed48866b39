#include "bench/SteppedSweep.h"

#include "base/ScopedWin.h"
#include "bench/Timing.h"
#include "imaging/BitmapFile.h"
#include "imaging/JpegEncoder.h"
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
    for (double* figure : {&per.search, &per.readBitmapFile, &per.nextShotFileName, &per.create, &per.encodeJpeg,
                           &per.write, &per.flush, &per.close, &per.deleteSource, &per.loop}) {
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
                found.emplace_back(entry.cFileName);
            } while (FindNextFileA(search.get(), &entry));
        }
        return found;
    });
    ConversionBuffers buffers;
    for (const std::string& name : names) {
        const std::string source = gameFolder + "\\" + name;
        const Bitmap& screenshot =
            Timed(steps.readBitmapFile, [&]() -> const Bitmap& { return ReadBitmapFile(source, buffers); });
        const std::string output =
            Timed(steps.nextShotFileName, [&] { return TFrmQuillmere::NextShotFileName(targetFolder, ".jpg"); });
        ScopedHandle file = Timed(steps.create, [&] {
            return ScopedHandle(CreateFileA(output.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        });
        if (!file) throw std::runtime_error("cannot create " + output);
        std::span<const uint8_t> jpeg =
            Timed(steps.encodeJpeg, [&] { return EncodeJpeg(screenshot, quality, buffers.jpeg); });
        DWORD written = 0;
        if (!Timed(steps.write, [&] {
                return WriteFile(file.get(), jpeg.data(), static_cast<DWORD>(jpeg.size()), &written, nullptr);
            }) ||
            written != jpeg.size()) {
            throw std::runtime_error("cannot write " + output);
        }
        if (!Timed(steps.flush, [&] { return FlushFileBuffers(file.get()); }))
            throw std::runtime_error("cannot flush " + output);
        Timed(steps.close, [&] { file.reset(); });
        Timed(steps.deleteSource, [&] { DeleteFileA(source.c_str()); });
    }
    steps.loop = loop.Milliseconds();
    return steps;
}
