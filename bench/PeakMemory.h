#pragma once
// The process's memory counters around one conversion, measured in a fresh
// process (the bench started again with an argument), so that what the
// bench allocated before does not hide the conversion's peak.

#include <cstdint>
#include <string>

struct MemoryCounters {
    uint64_t workingSet = 0;
    uint64_t peakWorkingSet = 0;
    uint64_t pagefile = 0;
    uint64_t peakPagefile = 0;
};

MemoryCounters ReadMemoryCounters();

struct CountersAround {
    MemoryCounters before;
    MemoryCounters during;  // only for the counter check: while its block is held
    MemoryCounters after;
};

// The child's side: each writes its counters to resultPath and returns the
// process's exit code. A path ending in .png is read as a PNG file.
int ConvertAndRecordMemory(const std::string& bmpPath, const std::string& jpgPath, const std::string& resultPath);
int HoldBlockAndRecordMemory(const std::string& resultPath);

// The bench's side: starts the child and reads what it recorded.
CountersAround MeasureConversionMemory(const std::string& bmpPath, const std::string& jpgPath,
                                       const std::string& resultPath);
CountersAround MeasureHeldBlock(const std::string& resultPath);

// The block the counter check allocates, touches and frees.
inline constexpr uint64_t kCheckBlockBytes = uint64_t{64} << 20;

inline constexpr char kConvertArgument[] = "--peak-memory";
inline constexpr char kCheckArgument[] = "--memory-check";
