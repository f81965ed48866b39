#pragma once
// The game folder and the target folder as a user sees them: names and
// contents, and the JPEG pictures the screenshots became.

#include "tools/shots/Shots.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace acceptance {

// The names in the folder that the game's screenshots match: shot*.bmp in
// any case, sorted.
std::vector<std::string> ScreenshotNames(const std::string& folder);
// Every file's contents by name.
std::map<std::string, std::string> Contents(const std::string& folder);

// "shot1.jpg", "shot2.jpg", ... count names from first on.
std::vector<std::string> ShotNames(int first, int count, const std::string& extension);

// The width and height in a JPEG file's bytes, 0 x 0 for none; throws when
// they do not decode.
std::pair<int, int> JpegSize(const std::string& bytes);

// The mean difference, per colour channel of every pixel, between a JPEG
// file's pixels and the screenshot picture it was made from; throws when the
// file does not decode or its size is not the picture's.
double MeanColourError(const std::string& jpegFile, const shots::Picture& picture);

}  // namespace acceptance
