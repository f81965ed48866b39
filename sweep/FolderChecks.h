#pragma once

#include <string>

// The game's System folder is recognised by the game's executable in it.
bool IsValidGameFolder(const std::string& folder);

// The target folder must exist as a folder.
bool IsValidTargetFolder(const std::string& folder);
