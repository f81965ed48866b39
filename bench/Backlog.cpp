/*
 * Times one sweep over many copies of a bitmap, fails if a source is left, and removes the outputs
 * so that the next call can reuse the folder.
 */
#include "bench/Backlog.h"

#include "bench/Files.h"

#include <cstdio>
#include <stdexcept>

double BacklogMillisecondsPerShot(SweepDriver& driver, const std::string& gameFolder, uint32_t shots,
                                  const std::string& bmpBytes) {
    for (uint32_t i = 0; i < shots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\shot%04u.bmp", i);
        WriteFileToDisk(gameFolder + name, bmpBytes);
    }
    const double milliseconds = driver.SweepMilliseconds();
    if (!SortedNames(gameFolder, "shot*.bmp").empty())
        throw std::runtime_error("the backlog sweep did not convert every screenshot");
    // Sources count from 0, outputs from 1.
    for (uint32_t number = 1; number <= shots; ++number) DeleteFileOrThrow(ShotPath(gameFolder, number, ".jpg"));
    return milliseconds / shots;
}
