#pragma once
// Screenshot files: a Windows bitmap or a PNG file in, a baseline JFIF file
// out. Failures are ImagingError (Bitmap.h) with the message of the failure;
// those of the files themselves are the classes below.

#include "imaging/Bitmap.h"

#include <cstdint>
#include <span>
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

// The source file could not be opened or read: the failure is the file's,
// not its data's.
class FileReadError : public ImagingError {
public:
    using ImagingError::ImagingError;
};

// Another program has the source open in a way that refuses a reader who
// keeps others from writing: it is still writing it, as a rule.
class FileInUseError : public FileReadError {
public:
    using FileReadError::FileReadError;
};

// Opens path shared for reading only (others may read it, not write it) and
// decodes it into buffers.picture, which it returns. A 0-byte file gives the
// empty Bitmap. The path is wide: a screenshot's name may lie outside the
// code page. sized is the decoder's (BitmapDecoder.h).
const Bitmap& ReadBitmapFile(const std::wstring& path, ConversionBuffers& buffers, const PictureSizeHook& sized = {});

// The same for a PNG file (PngDecoder.h); a 0-byte file is no PNG.
const Bitmap& ReadPngFile(const std::wstring& path, ConversionBuffers& buffers, const PictureSizeHook& sized = {});

// Creates path, not shared, writes bytes in one write and flushes them.
// Never replaces: returns false, creating nothing, when a file of that name
// exists already. A write or flush that fails deletes what it stored before
// the OutputFileError goes on. No bytes leave a 0-byte file.
bool WriteNewFile(const std::string& path, std::span<const uint8_t> bytes);
