#pragma once
// The file work of a sweep, on plain values. Each output is written under a
// temporary name of the program's own, flushed, and only then renamed to the
// next shot name that is still free, so that a copy killed mid-sweep leaves
// no shot file cut short; no output replaces a file. A screenshot whose own
// source fails stays where it is and the sweep goes on; a failure of the
// output side raises an OutputFileError (imaging/BitmapFile.h) and ends the
// work there. A listed screenshot that is gone by the time it is opened
// (another program moved it) is skipped.

#include <cstdint>
#include <string>
#include <vector>

// The names of the screenshots in the game folder: long names that are shot
// names of ".bmp" (IsShotName), in the order the search gives them; none
// when the search cannot start.
std::vector<std::string> ListScreenshots(const std::string& gameFolder);

// Removes what a copy killed mid-sweep left in the output folder: files of
// the program's own temporary names, and nothing else.
void RemoveTemporaries(const std::string& outputFolder);

// Each named screenshot becomes a JPEG at this quality under the next free
// shot<N>.jpg of the output folder, and its source is deleted. Returns how
// many stay because their source failed (it could not be read, decoded,
// encoded or deleted).
int ConvertScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                       const std::string& outputFolder, uint8_t quality);

// Each named screenshot is copied unchanged to the next free shot<N>.bmp of
// the output folder, and its source is deleted once the copy is on the disk.
// Returns how many stay because their source failed (another program writes
// it, or it could not be deleted).
int MoveScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                    const std::string& outputFolder);
