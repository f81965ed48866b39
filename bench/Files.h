#pragma once
// The bench's own file work; its work folder and the plain reads and writes
// are the tests' (tests/support/TempDir.h).

#include "tests/support/TempDir.h"

#include <cstdint>
#include <string>

// Written and flushed, as a file that has been on the disk for a while.
void WriteFileToDisk(const std::string& path, const std::string& bytes);
void DeleteFileOrThrow(const std::string& path);

// Empty files shot<first>.jpg to shot<last>.jpg: the names are all a folder
// scan looks at.
void CreateEmptyShots(const std::string& folder, uint32_t first, uint32_t last);
std::string ShotPath(const std::string& folder, uint32_t number, const std::string& extension);
