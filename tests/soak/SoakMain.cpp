// QuillmereSoak: the soak as one command.
//
//   QuillmereSoak.exe [--cycles N] [--warm-up N] [--record-every N] [--poll-ms N] [--no-growth]
//
// Runs N cycles (default 1000) after the warm-up (default 20), recording
// Quillmere's GDI and USER objects, kernel handles and private bytes every
// 50 cycles, then judges the last record against the first: every handle
// count within 2 of where it started, private bytes grown by less than
// 1 MiB. With --no-growth any growth of GDI or USER objects fails, and
// private bytes are only reported. Kernel handles end within 2 either way:
// the runtime makes an unnamed event of its own once, when it first needs
// one, and keeps it, and on a loaded machine that can be long after the
// warm-up (seen between cycles 40 and 50 of a run on two busy cores; flat
// for the 300 cycles of another). Exit code 0 when the targets are met and every
// cycle went as expected, 1 otherwise, 2 for bad arguments.

#include "tests/soak/Soak.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

struct Arguments {
    soak::SoakOptions options;
    bool noGrowth = false;
};

int Count(const std::string& text, const std::string& what) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
        throw std::runtime_error("bad " + what + ": '" + text + "'");
    return std::atoi(text.c_str());
}

Arguments Parse(int argc, char** argv) {
    Arguments arguments;
    soak::SoakOptions& options = arguments.options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&] {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return Count(argv[++i], arg);
        };
        if (arg == "--cycles") options.cycles = value();
        else if (arg == "--warm-up") options.warmUp = value();
        else if (arg == "--record-every") options.recordEvery = value();
        else if (arg == "--poll-ms") options.pollMs = static_cast<DWORD>(value());
        else if (arg == "--no-growth") arguments.noGrowth = true;
        else throw std::runtime_error("unknown argument '" + arg + "'");
    }
    // Records are taken at the same point of the period of cycles.
    const int period = soak::kCyclesPerPeriod;
    if (options.recordEvery == 0 || options.recordEvery % period || options.warmUp % period ||
        options.cycles % options.recordEvery)
        throw std::runtime_error("--warm-up and --record-every must be multiples of " + std::to_string(period) +
                                 ", and --cycles a multiple of --record-every");
    if (options.pollMs < 1 || options.pollMs > 9999) throw std::runtime_error("--poll-ms must be 1 to 9999");
    return arguments;
}

// Prints one judged figure; returns whether it meets its target.
bool Judge(const char* what, long long first, long long last, long long allowed, const char* unit = "") {
    const long long growth = last - first;
    const bool met = growth <= allowed && growth >= -allowed;
    std::printf("%-15s %10lld%s -> %10lld%s  %+lld%s  (target: within %lld%s)  %s\n", what, first, unit, last, unit,
                growth, unit, allowed, unit, met ? "met" : "MISSED");
    return met;
}

bool JudgeNoGrowth(const char* what, long long first, long long last) {
    const bool met = last <= first;
    std::printf("%-15s %10lld -> %10lld  %+lld  (target: no growth)  %s\n", what, first, last, last - first,
                met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    try {
        arguments = Parse(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QuillmereSoak: %s\n", error.what());
        return 2;
    }
    const soak::SoakOptions& options = arguments.options;
    std::cout << "Quillmere soak: " << options.cycles << " cycles after a warm-up of " << options.warmUp
              << ", the watch polling every " << options.pollMs << " ms, a record every " << options.recordEvery
              << " cycles" << std::endl;

    soak::SoakResult result = soak::RunSoak(options, std::cout);

    std::cout << "\nMeasured as:\n" << result.howMeasured;
    std::printf("\n%8s %8s %8s %8s %12s %9s\n", "cycle", "GDI", "USER", "handles", "private KiB", "seconds");
    for (const soak::SoakRecord& record : result.records) {
        std::printf("%8d %8ld %8ld %8ld %12lld %9.0f\n", record.cycle, record.counts.gdiObjects,
                    record.counts.userObjects, record.counts.kernelHandles, record.counts.privateBytes / 1024,
                    record.seconds);
    }
    const soak::Tally& tally = result.tally;
    std::printf("\nScreenshots: %ld written, %ld converted, %ld moved, %ld left in the game folder after a failure\n",
                tally.written, tally.converted, tally.moved, tally.leftAfterFailure);

    bool passed = result.failure.empty();
    if (!passed) std::printf("FAILED at %s\n", result.failure.c_str());
    if (result.records.size() >= 2) {
        const soak::ResourceCounts& first = result.records.front().counts;
        const soak::ResourceCounts& last = result.records.back().counts;
        std::printf("\nFrom cycle %d to cycle %d:\n", result.records.front().cycle, result.records.back().cycle);
        if (arguments.noGrowth) {
            passed &= JudgeNoGrowth("GDI objects", first.gdiObjects, last.gdiObjects);
            passed &= JudgeNoGrowth("USER objects", first.userObjects, last.userObjects);
            passed &= Judge("kernel handles", first.kernelHandles, last.kernelHandles, 2);
            std::printf("%-15s %10lld KiB -> %10lld KiB  %+lld KiB\n", "private bytes", first.privateBytes / 1024,
                        last.privateBytes / 1024, (last.privateBytes - first.privateBytes) / 1024);
        } else {
            passed &= Judge("GDI objects", first.gdiObjects, last.gdiObjects, 2);
            passed &= Judge("USER objects", first.userObjects, last.userObjects, 2);
            passed &= Judge("kernel handles", first.kernelHandles, last.kernelHandles, 2);
            const long long growth = last.privateBytes - first.privateBytes;
            const bool met = growth < 1024 * 1024;
            std::printf("%-15s %10lld KiB -> %10lld KiB  %+lld KiB  (target: less than 1024 KiB more)  %s\n",
                        "private bytes", first.privateBytes / 1024, last.privateBytes / 1024, growth / 1024,
                        met ? "met" : "MISSED");
            passed &= met;
        }
    } else {
        passed = false;
    }
    std::printf("\n%s\n", passed ? "PASSED" : "FAILED");
    return passed ? 0 : 1;
}
