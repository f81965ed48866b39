/*
 * Measures memory in a child process, so that the peaks belong to the measured work and not to the
 * rest of the bench. MeasureConversionMemory and MeasureHeldBlock start the child through
 * RunChild; ConvertAndRecordMemory and HoldBlockAndRecordMemory do the work on the child's side
 * and leave their counters in a result file, which RunChild then parses.
 */
#include "bench/PeakMemory.h"

#include "base/AnsiText.h"
#include "bench/Conversions.h"
#include "bench/Files.h"
#include "bench/Processes.h"
#include "imaging/PictureFiles.h"
#include "tests/support/ImagingFiles.h"

#include <windows.h>
#include <psapi.h>

#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

std::string Format(const MemoryCounters& counters) {
    // RunChild reads the four numbers back in this order, so the two must change together.
    return std::to_string(counters.workingSet) + " " + std::to_string(counters.peakWorkingSet) + " " +
           std::to_string(counters.pagefile) + " " + std::to_string(counters.peakPagefile) + "\n";
}

void Record(const std::string& resultPath, const CountersAround& counters) {
    WriteWholeFile(resultPath, Format(counters.before) + Format(counters.during) + Format(counters.after));
}

CountersAround RunChild(const std::string& arguments, const std::string& resultPath) {
    // Without this, a child that wrote nothing could pass off an earlier run's figures as its own.
    DeleteFileA(resultPath.c_str());
    if (RunProgram(ThisProgram(), arguments) != 0) throw std::runtime_error("the memory measurement failed");
    std::istringstream text(ReadWholeFile(resultPath));
    CountersAround counters;
    for (MemoryCounters* read : {&counters.before, &counters.during, &counters.after}) {
        text >> read->workingSet >> read->peakWorkingSet >> read->pagefile >> read->peakPagefile;
    }
    // One check is enough: after a failed read the stream stays failed, so a short or garbled file
    // ends up here.
    if (!text) throw std::runtime_error("the memory measurement wrote no figures");
    return counters;
}

}  // namespace

MemoryCounters ReadMemoryCounters() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    // cb tells Windows which form of the structure it gets, and must be set before the call.
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
        throw std::runtime_error("GetProcessMemoryInfo failed");
    }
    return {counters.WorkingSetSize, counters.PeakWorkingSetSize, counters.PagefileUsage, counters.PeakPagefileUsage};
}

int ConvertAndRecordMemory(const std::string& bmpPath, const std::string& jpgPath, const std::string& resultPath) {
    const bool png = bmpPath.size() > 4 && bmpPath.compare(bmpPath.size() - 4, 4, ".png") == 0;
    CountersAround counters;
    // Taken before the buffers exist, so that what they grow to counts towards the conversion.
    counters.before = ReadMemoryCounters();
    ConversionBuffers buffers;
    // The sweep's writer never replaces the output of an earlier size.
    DeleteFileA(jpgPath.c_str());
    const std::wstring source = WideFromAnsi(bmpPath);
    const Bitmap& picture = png ? ReadPngFile(source, buffers) : ReadBitmapFile(source, buffers);
    if (!WriteJpegFile(picture, jpgPath, kQuality, buffers))
        throw std::runtime_error("cannot create " + jpgPath);
    counters.after = ReadMemoryCounters();
    // The buffers are still alive here, and the peak fields already hold the highest point of the
    // conversion, so one reading serves for both.
    counters.during = counters.after;
    Record(resultPath, counters);
    return 0;
}

int HoldBlockAndRecordMemory(const std::string& resultPath) {
    CountersAround counters;
    counters.before = ReadMemoryCounters();
    {
        std::vector<uint8_t> block(kCheckBlockBytes, 1);
        volatile uint8_t* touched = block.data();
        // Filling the vector touches all of its pages, which brings them into the working set; the
        // volatile write keeps the compiler from dropping a block that nothing reads.
        touched[block.size() - 1] = 2;
        counters.during = ReadMemoryCounters();
    }
    // The block is freed by now, so the current figures can fall while the peaks stay.
    counters.after = ReadMemoryCounters();
    Record(resultPath, counters);
    return 0;
}

CountersAround MeasureConversionMemory(const std::string& bmpPath, const std::string& jpgPath,
                                       const std::string& resultPath) {
    // The child writes to the same resultPath that RunChild reads, so both arguments must agree.
    return RunChild(std::string(kConvertArgument) + " " + Quoted(bmpPath) + " " + Quoted(jpgPath) + " " +
                        Quoted(resultPath),
                    resultPath);
}

CountersAround MeasureHeldBlock(const std::string& resultPath) {
    return RunChild(std::string(kCheckArgument) + " " + Quoted(resultPath), resultPath);
}
