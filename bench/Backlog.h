#pragma once
// A first start or a long session leaves a backlog: the product's own sweep
// functions, converting in place, over folders of many small screenshots.

#include <cstdint>
#include <string>

// Milliseconds per screenshot of one sweep (leftover recovery, listing and
// converting at quality) over `shots` copies of bmpBytes written into an
// empty gameFolder, which is emptied again afterwards.
double BacklogMillisecondsPerShot(const std::string& gameFolder, uint32_t shots, const std::string& bmpBytes,
                                  int quality);
