// Whatever the decoder makes of any bytes, the encoder turns into a complete
// JPEG file, at the quality that the input's last byte picks.
#include "imaging/BitmapDecoder.h"
#include "tests/fuzz/DeclaredPictures.h"
#include "tests/support/ImagingInMemory.h"

#include <cstdlib>

namespace {

// Larger pictures only slow the search down; the decoder fuzzer covers them.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || DeclaredBitmapPixels(data, size) > kMaxPixels) return 0;
    MemoryByteSource source({data, size});
    Bitmap bitmap;
    try {
        bitmap = DecodeBitmap(source);
    } catch (const ImagingError&) {
        return 0;
    }
    if (bitmap.width > 65500 || bitmap.height > 65500) return 0;

    std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, data[size - 1] % 101);
    if (bitmap.width == 0 || bitmap.height == 0) {
        if (!jpeg.empty()) std::abort();
        return 0;
    }
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[jpeg.size() - 2] != 0xFF ||
        jpeg[jpeg.size() - 1] != 0xD9) {
        std::abort();
    }
    return 0;
}
