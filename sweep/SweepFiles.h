#pragma once
// The file work of a sweep, on plain values. Every failure raises an error
// and ends the work there: the screenshot in hand and those after it stay in
// the game folder, and what was written of the failed output is deleted. No
// output replaces a file: each takes the next name that is still free when
// it is created. A listed screenshot that is gone by the time it is opened
// (another program moved it) is skipped.

#include <cstdint>
#include <string>
#include <vector>

// The names of the screenshots in the game folder ("shot*.bmp", any case),
// in the order the search gives them; none when the search cannot start.
std::vector<std::string> ListScreenshots(const std::string& gameFolder);

// Each named screenshot becomes a JPEG at this quality under the next free
// shot<N>.jpg of the output folder, and its source is deleted.
void ConvertScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                        const std::string& outputFolder, uint8_t quality);

// Each named screenshot is copied unchanged to the next free shot<N>.bmp of
// the output folder, and its source is deleted once the copy is on the disk.
void MoveScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                     const std::string& outputFolder);
