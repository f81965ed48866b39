/*
 * Forwards the form's request for a shot path to NextShotPath unchanged.
 */
#include "sweep/ShotNumbering.h"
#include "ui/FrmQuillmere.h"

std::string TFrmQuillmere::NextShotFileName(const std::string& folder, const std::string& extension) {
    return NextShotPath(folder, extension);
}
