#pragma once
// What tests and the benchmark need of screenshot files beyond the sweep's
// own calls: a read into a picture of its own, an encode and write in one,
// and a write that replaces.

#include "imaging/PictureFiles.h"

#include <string>

// ReadBitmapFile and ReadPngFile into fresh buffers, by a path of the code
// page.
Bitmap ReadBitmapFile(const std::string& path);
Bitmap ReadPngFile(const std::string& path);

// EncodeJpeg into buffers.jpeg (bitmap may be buffers.picture), then
// WriteNewFile of the result: the sweep's two steps, for one picture. Returns
// false, creating nothing, when the name is taken.
bool WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality, ConversionBuffers& buffers);

// WriteJpegFile into fresh buffers, over any file of that name: the file is
// deleted first, and one that cannot be deleted fails as "Cannot create file".
void WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality);
