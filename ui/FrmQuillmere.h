#pragma once

#include <string>

class TFrmQuillmere {
public:
    // Path of the next free shot<N><extension> in folder: one above the
    // highest N that a name there already carries in canonical decimal form.
    static std::string NextShotFileName(const std::string& folder, const std::string& extension);
};
