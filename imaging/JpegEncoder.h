#pragma once

#include "imaging/Bitmap.h"

#include <cstdint>
#include <vector>

// Encodes the bitmap as one baseline JFIF file with libjpeg's defaults, the
// floating-point DCT and quality 0..100 (0 counts as 1). An empty bitmap gives
// no bytes. Failures are ImagingError "JPEG error #<libjpeg's message code>".
std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality);
