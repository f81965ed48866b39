#pragma once

#include "imaging/Bitmap.h"
#include "imaging/ByteSource.h"

// Decodes a Windows bitmap (BMP) file read from source into bitmap, whose
// storage is reused when it is large enough: a run of pictures then pays for
// fresh pages only once. After a failure bitmap holds no picture of use, but
// its sizes still match its pixels. Empty data gives the empty Bitmap.
// Failures are ImagingError: "Stream read error" when the data ends inside
// the headers, masks or colour table, "Bitmap image is not valid" for
// anything that cannot be decoded, as a PictureTooLargeError when the picture
// is over the size guard or larger than one block of memory may be; an
// OutOfMemoryError when its storage or a row's buffer cannot be had now.
//
// A pixel array shorter than its header says is accepted and the rest of the
// picture is black. So that a few bytes cannot demand gigabytes, the picture
// may be at most kUnsuppliedPictureBytes (PictureStorage.h) larger than the
// most that the pixel bytes left in the source could fill. sized, if any, is
// told the picture's size before its storage is had; an empty picture has
// none.
void DecodeBitmap(ByteSource& source, Bitmap& bitmap, const PictureSizeHook& sized = {});

// How long a bitmap file must be for DecodeBitmap to find every byte it reads
// of source: the headers, masks and colour table, then the pixel array's
// length as the decoder takes it (the info header's size field, or the row
// length times the height; none for an empty picture). The file header's size
// and offset fields play no part. 0 for empty data; failures are
// DecodeBitmap's for what comes before the pixels.
uint64_t BitmapFileLengthNeeded(ByteSource& source);
