#pragma once

#include <windows.h>

#include <string>
#include <utility>

// The shell's folder picker rooted at the computer's drives, opening with
// nothing preselected. Returns whether a folder was confirmed, and its path
// (empty when none was).
std::pair<bool, std::string> BrowseForFolder(HWND Owner, const std::string& Title);
