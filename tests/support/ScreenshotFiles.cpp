/*
 * Makes flat-colour bitmaps as input for a sweep and reads back the search order, the bytes and
 * the middle colour of the results.
 */
#include "tests/support/ScreenshotFiles.h"

#include "base/ScopedWin.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/TempDir.h"

#include <cstdlib>

std::string ScreenshotBmp(uint8_t red, uint8_t green, uint8_t blue) {
    return ToString(BuildBmp24(MakeBitmap(16, 8, [=](uint32_t, uint32_t) { return Rgb{red, green, blue}; })));
}

std::vector<std::string> SearchOrder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((folder + "\\shot*.bmp").c_str(), &found));
    if (!search) return names;
    // The first match is already in found when the search opens, so it is stored before the next
    // one is asked for.
    do names.push_back(found.cFileName);
    while (FindNextFileA(search.get(), &found));
    return names;
}

std::vector<uint8_t> ReadBytes(const std::string& path) { return ToBytes(ReadWholeFile(path)); }

Rgb MiddleColour(const std::string& path) {
    DecodedJpeg picture = DecodeJpeg(ReadBytes(path));
    // Rows lie one after another at three bytes a pixel: in a 16 by 8 picture the middle is row 4,
    // column 8, at byte (4 * 16 + 8) * 3 = 216.
    size_t at = (size_t{picture.height / 2} * picture.width + picture.width / 2) * 3;
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

bool NearlyEqual(const Rgb& a, const Rgb& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 8) return false;
    return true;
}
