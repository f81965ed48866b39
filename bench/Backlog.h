#pragma once
// A first start or a long session leaves a backlog: the program's own sweep,
// converting in place, over folders of many small screenshots.

#include "bench/SweepDriver.h"

#include <cstdint>
#include <string>

// Milliseconds per screenshot of one sweep of the driver, set to convert in
// place in gameFolder, over `shots` copies of bmpBytes written into that
// folder, which holds the game's check file; the outputs go again afterwards.
double BacklogMillisecondsPerShot(SweepDriver& driver, const std::string& gameFolder, uint32_t shots,
                                  const std::string& bmpBytes);
