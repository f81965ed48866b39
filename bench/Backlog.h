#pragma once
// A first start or a long session leaves a backlog: the program's own sweep,
// converting in place, over folders of many small screenshots.

#include <cstdint>
#include <string>

// Milliseconds per screenshot of one sweep (RunSweep, converting at quality)
// over `shots` copies of bmpBytes written into an empty gameFolder with the
// game's check file, which is emptied again afterwards.
double BacklogMillisecondsPerShot(const std::string& gameFolder, uint32_t shots, const std::string& bmpBytes,
                                  int quality);
