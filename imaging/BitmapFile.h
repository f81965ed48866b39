#pragma once
// Screenshot files: a Windows bitmap in, a baseline JFIF file out. Failures
// are ImagingError (Bitmap.h) with the message of the failure.

#include "imaging/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

// What a run of conversions reuses from one file to the next: the decoded
// picture and the JPEG output. A sweep keeps one for its own duration, so
// that only its first screenshot pays for fresh pages, and releases it at its
// end; nothing is kept between sweeps.
struct ConversionBuffers {
    Bitmap picture;
    std::vector<uint8_t> jpeg;
};

// Opens path shared for reading only (others may read it, not write it) and
// decodes it. A 0-byte file gives the empty Bitmap.
Bitmap ReadBitmapFile(const std::string& path);
// The same into buffers.picture, which it returns.
const Bitmap& ReadBitmapFile(const std::string& path, ConversionBuffers& buffers);

// Creates path (replacing any file of that name, not shared), encodes the
// bitmap at quality 0..100 and writes the whole output in one write. An empty
// bitmap leaves a 0-byte file.
void WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality);
// The same with the output encoded into buffers.jpeg; bitmap may be
// buffers.picture.
void WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality, ConversionBuffers& buffers);

// As WriteJpegFile, but never replaces: returns false, creating nothing, when
// a file of that name exists already. A write or flush that fails deletes
// what it stored before the error goes on.
bool WriteNewJpegFile(const Bitmap& bitmap, const std::string& path, int quality, ConversionBuffers& buffers);
