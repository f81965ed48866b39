#pragma once
// Screenshot files: a Windows bitmap or a PNG file in, a baseline JFIF file
// out. Failures are ImagingError (Bitmap.h) with the message of the failure;
// a failure of the output file itself is the OutputFileError below.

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

// The output could not be created, written, flushed or given its name:
// whatever picture comes next would fail the same way (a full disk, a folder
// that refuses files). The sweep raises it for its copies and renames too.
class OutputFileError : public ImagingError {
public:
    using ImagingError::ImagingError;
};

// Opens path shared for reading only (others may read it, not write it) and
// decodes it into buffers.picture, which it returns. A 0-byte file gives the
// empty Bitmap.
const Bitmap& ReadBitmapFile(const std::string& path, ConversionBuffers& buffers);

// The same for a PNG file (PngDecoder.h); a 0-byte file is no PNG.
const Bitmap& ReadPngFile(const std::string& path, ConversionBuffers& buffers);

// Encodes the bitmap at quality 0..100 into buffers.jpeg (bitmap may be
// buffers.picture), and only then creates path, not shared, writes the whole
// output in one write and flushes it. Never replaces: returns false, creating
// nothing, when a file of that name exists already. An encoding error creates
// no file; a write or flush that fails deletes what it stored before the
// OutputFileError goes on. An empty bitmap leaves a 0-byte file.
bool WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality, ConversionBuffers& buffers);
