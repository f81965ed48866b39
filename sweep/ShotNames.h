#pragma once

#include <string>

// Whether a long name is a shot file of that extension as a player reads it:
// "shot" at the start and the extension at the end, in any case. The search
// pattern alone also matches through 8.3 short names (shot0005.bmp_old is
// SHOT00~1.BMP), so every listing applies this to what it finds.
bool IsShotName(const std::string& name, const std::string& extension);

// Path of the next free shot<N><extension> in folder: one above the highest
// N that a name there already carries in canonical decimal form. Scans the
// folder afresh on every call.
std::string NextShotPath(const std::string& folder, const std::string& extension);
