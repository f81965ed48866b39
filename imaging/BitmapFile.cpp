/*
 * Both functions refuse every call, throwing ImagingError with the path in its message.
 */
#include "imaging/BitmapFile.h"

Bitmap ReadBitmapFile(const std::string& path) { throw ImagingError("Cannot open file " + path); }

void WriteJpegFile(const Bitmap&, const std::string& path, int) { throw ImagingError("Cannot create file " + path); }
