#pragma once

#include <string>

// Path of the next free shot<N><extension> in folder: one above the highest
// N that a name there already carries in canonical decimal form. Scans the
// folder afresh on every call.
std::string NextShotPath(const std::string& folder, const std::string& extension);
