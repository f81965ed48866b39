// Any bytes: a picture whose pixels match its size, or an ImagingError.
#include "imaging/BitmapDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryByteSource source({data, size});
    try {
        Bitmap bitmap = DecodeBitmap(source);
        if (bitmap.pixels.size() != uint64_t{bitmap.width} * bitmap.height * 3) std::abort();
    } catch (const ImagingError&) {
    }
    return 0;
}
