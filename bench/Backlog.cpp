#include "bench/Backlog.h"

#include "bench/Files.h"
#include "bench/Timing.h"
#include "sweep/Sweep.h"

#include <cstdio>
#include <stdexcept>

double BacklogMillisecondsPerShot(const std::string& gameFolder, uint32_t shots, const std::string& bmpBytes,
                                  int quality) {
    const std::string gameCheckFile = gameFolder + "\\UnrealTournament.exe";
    WriteFileToDisk(gameCheckFile, "");
    for (uint32_t i = 0; i < shots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\shot%04u.bmp", i);
        WriteFileToDisk(gameFolder + name, bmpBytes);
    }
    SweepRequest request;
    request.action = SweepAction::ConvertInPlace;
    request.gameFolder = gameFolder;
    request.quality = static_cast<uint8_t>(quality);
    SweepResult result;
    const double milliseconds = Milliseconds([&] { result = RunSweep(request, {}); });
    if (result.message || result.report.done != static_cast<int>(shots))
        throw std::runtime_error("the backlog sweep did not convert every screenshot");
    for (uint32_t number = 1; number <= shots; ++number) DeleteFileOrThrow(ShotPath(gameFolder, number, ".jpg"));
    DeleteFileOrThrow(gameCheckFile);
    return milliseconds / shots;
}
