/*
 * Loads a tray icon from the running executable's resources at 32x32, throwing with the resource
 * id when loading fails.
 */
#include "ui/TrayPictures.h"

#include <stdexcept>
#include <string>

ScopedIcon LoadTrayPicture(int ResourceId) {
    ScopedIcon icon(static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ResourceId), IMAGE_ICON, 32, 32, 0)));
    if (!icon) throw std::runtime_error("The program's icon resource " + std::to_string(ResourceId) + " is missing");
    return icon;
}
