#include "bench/Backlog.h"

#include "bench/Files.h"
#include "bench/Timing.h"
#include "sweep/Leftovers.h"
#include "sweep/SweepFiles.h"

#include <cstdio>
#include <stdexcept>

double BacklogMillisecondsPerShot(const std::string& gameFolder, uint32_t shots, const std::string& bmpBytes,
                                  int quality) {
    for (uint32_t i = 0; i < shots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\shot%04u.bmp", i);
        WriteFileToDisk(gameFolder + name, bmpBytes);
    }
    SweepRun run;
    const double milliseconds = Milliseconds([&] {
        RecoverLeftovers({gameFolder});
        ConvertScreenshots(ListScreenshots(gameFolder), std::nullopt, static_cast<uint8_t>(quality), run);
    });
    if (run.report.done != static_cast<int>(shots) || !run.report.stayed.empty())
        throw std::runtime_error("the backlog sweep did not convert every screenshot");
    for (uint32_t number = 1; number <= shots; ++number) DeleteFileOrThrow(ShotPath(gameFolder, number, ".jpg"));
    return milliseconds / shots;
}
