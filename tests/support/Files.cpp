/*
 * Turns folder listings and JPEG bytes into values a test can compare. The two folder readers walk
 * SortedNames and pick from it by name or by attribute. The JPEG functions hand the bytes to
 * DecodeJpeg and catch nothing, so a decoding error reaches the test. No state is kept between
 * calls.
 */
#include "tests/support/Files.h"

#include "base/ScopedWin.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace acceptance {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<std::string> ScreenshotNames(const std::string& folder) {
    std::vector<std::string> screenshots;
    for (const std::string& name : SortedNames(folder)) {
        std::string lower = Lower(name);
        // Only the two ends are tested, so shot.bmp and shotgun.bmp pass as well as Shot12.BMP.
        // The name is returned in its own case, not the lowered one.
        if (lower.size() >= 8 && lower.starts_with("shot") && lower.ends_with(".bmp")) screenshots.push_back(name);
    }
    return screenshots;
}

std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : SortedNames(folder)) {
        std::string path = folder + "\\" + name;
        // A name whose attributes cannot be read is skipped like a folder: INVALID_FILE_ATTRIBUTES
        // has all bits set, the directory bit among them.
        if (!(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) contents[name] = ReadWholeFile(path);
    }
    return contents;
}

std::vector<std::string> ShotNames(int first, int count, const std::string& extension) {
    std::vector<std::string> names;
    // first 3 and count 2 with ".jpg" give shot3.jpg and shot4.jpg; a count of 0 gives an empty
    // list.
    for (int number = first; number < first + count; ++number)
        names.push_back("shot" + std::to_string(number) + extension);
    return names;
}

std::pair<int, int> JpegSize(const std::string& bytes) {
    if (bytes.empty()) return {0, 0};
    DecodedJpeg decoded = DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return {static_cast<int>(decoded.width), static_cast<int>(decoded.height)};
}

double MeanColourError(const std::string& jpegFile, const shots::Picture& picture) {
    std::string bytes = ReadWholeFile(jpegFile);
    DecodedJpeg decoded = DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Checked before the loop, which indexes the decoded pixels by the picture's size.
    if (decoded.width != static_cast<uint32_t>(picture.width) || decoded.height != static_cast<uint32_t>(picture.height)) {
        throw std::runtime_error(jpegFile + " is " + std::to_string(decoded.width) + "x" +
                                 std::to_string(decoded.height) + ", the screenshot " +
                                 std::to_string(picture.width) + "x" + std::to_string(picture.height));
    }
    double total = 0;
    for (std::size_t pixel = 0; pixel * 3 < picture.bgr.size(); ++pixel) {
        for (int channel = 0; channel < 3; ++channel) {
            // The picture is blue, green, red; the decoder gives red, green, blue.
            total += std::abs(int(decoded.rgb[pixel * 3 + channel]) - int(picture.bgr[pixel * 3 + 2 - channel]));
        }
    }
    // The size counts channels, not pixels: one pixel off by 3, 0 and 6 gives 9 / 3 = 3.
    return total / static_cast<double>(picture.bgr.size());
}

}  // namespace acceptance
