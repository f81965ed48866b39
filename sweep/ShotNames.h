#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The extensions of the screenshots and the outputs, as the program writes them.
inline constexpr char kBitmapExtension[] = ".bmp";
inline constexpr char kPngExtension[] = ".png";
inline constexpr char kJpegExtension[] = ".jpg";

// Whether a long name is a shot file of that extension as a player reads it:
// "shot" at the start and the extension at the end, in any case; whatever
// lies between, also outside the code page. The search pattern alone also
// matches through 8.3 short names (shot0005.bmp_old is SHOT00~1.BMP), so
// every listing applies this to what it finds.
bool IsShotName(const std::wstring& name, const std::string& extension);

// Whether a long name in the patched game's Screenshots folder is a PNG
// screenshot: any name that ends in ".png", in any case. The search pattern
// "*.png" also matches Shot0002.pngx through its short name.
bool IsPngScreenshotName(const std::wstring& name);

// The longest name the numbering can give, with any of its extensions.
inline constexpr size_t kLongestShotNameLength = sizeof "shot2147483647.jpg" - 1;

// The copy succeeds past MAX_PATH but the ANSI calls that flush, rename and
// delete refuse such paths (error 206), so an output there would stay beside
// its source at every sweep.
bool LeavesRoomForEveryShotName(const std::string& folder);

// Path of the next free shot<N><extension> in folder: one above the highest
// N that a name there already carries in canonical decimal form. Scans the
// folder afresh on every call.
std::string NextShotFileName(const std::string& folder, const std::string& extension);

// The numbering of one sweep: each folder is scanned once for each
// extension, and the numbers count on from there. Rescan() after a name was
// found taken (another program wrote it meanwhile) or given back; GiveBack()
// when the path NextPath() just gave was not written, so that it is given
// again.
class ShotNumbering {
public:
    std::string NextPath(const std::string& folder, const std::string& extension);
    void Rescan(const std::string& folder, const std::string& extension);
    void GiveBack(const std::string& folder, const std::string& extension);

private:
    std::map<std::string, int32_t> highest_;  // by folder and extension
};

// The program's temporaries: "~quill", eight upper-case hex digits, ".tmp".
// No listing or scan of the program matches them, by their long or their
// short names. The search pattern finds them, and look-alikes that
// IsTemporaryName refuses.
std::string TemporaryPattern();
std::string TemporaryName(unsigned number);
bool IsTemporaryName(const std::string& name);
