// Any bytes: a picture whose pixels match its size, or an ImagingError; and
// the same picture when decoded over the storage the last input left, as a
// sweep reuses it from one screenshot to the next.
#include "imaging/BitmapDecoder.h"
#include "tests/fuzz/DeclaredPictures.h"
#include "tests/support/ImagingInMemory.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (DeclaredBitmapPixels(data, size) > kMaxFuzzPixels) return 0;
    static Bitmap reused;
    MemoryByteSource source({data, size});
    MemoryByteSource again({data, size});
    try {
        Bitmap bitmap = DecodeBitmap(source);
        if (bitmap.pixels.size() != uint64_t{bitmap.width} * bitmap.height * 3) std::abort();
        DecodeBitmap(again, reused);
        if (reused.width != bitmap.width || reused.height != bitmap.height || reused.pixels != bitmap.pixels)
            std::abort();
    } catch (const ImagingError&) {
    }
    return 0;
}
