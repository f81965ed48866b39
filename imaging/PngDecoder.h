#pragma once

#include "imaging/Bitmap.h"
#include "imaging/ByteSource.h"

// Decodes a PNG file read from source into bitmap, whose storage is reused
// when it is large enough, as DecodeBitmap does. Every colour type, bit depth
// and interlacing: alpha and tRNS are dropped (the colour values stay as
// drawn), 16-bit samples are scaled to 8 bits, ancillary chunks are ignored
// (one with a bad CRC too). The file must be complete up to its IEND chunk.
//
// Failures: PictureTooLargeError "PNG image is too large" when the declared
// picture is over the size guard that bitmaps have (kUnsuppliedPictureBytes
// more than the file's bytes could fill at deflate's largest ratio) or larger
// than one block of memory may be, found before any pixel storage; an
// OutOfMemoryError when the picture's storage, or memory that libpng or zlib
// asked for, cannot be had now; an ImagingError of the source's own when it
// fails to read; otherwise ImagingError "PNG image is not valid" when the
// data does not begin as a PNG file (0 bytes among them), or
// "PNG error: <libpng's message>". sized, if any, is told the picture's size
// as DecodeBitmap tells it, before libpng has begun.
void DecodePng(ByteSource& source, Bitmap& bitmap, const PictureSizeHook& sized = {});
