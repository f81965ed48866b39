#pragma once
// What tests and the benchmark need of screenshot files beyond the sweep's
// own calls: a read into a picture of its own, and a write that replaces.

#include "imaging/BitmapFile.h"

#include <string>

// ReadBitmapFile and ReadPngFile into fresh buffers.
Bitmap ReadBitmapFile(const std::string& path);
Bitmap ReadPngFile(const std::string& path);

// WriteJpegFile into fresh buffers, over any file of that name: the file is
// deleted first, and one that cannot be deleted fails as "Cannot create file".
void WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality);
