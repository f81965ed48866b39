#pragma once
// The file work of a sweep, on plain values. Each output is written under a
// temporary name of the program's own, flushed and given its screenshot's
// last-write and creation times, and only then renamed to the next shot name
// that is still free, so that a copy killed mid-sweep leaves no shot file cut
// short (a move on the source's own volume is that rename alone, which keeps
// the times); no output replaces a file. A screenshot whose own source fails
// stays where it is, with its cause in the report, and the sweep goes on; a
// failure of the output side raises an OutputFileError (imaging/PictureFiles.h)
// and ends the work there. A listed screenshot that is gone by the time it
// is opened (another program moved it) is skipped. Converting decodes and
// encodes ahead on worker threads (ConversionWorkers.h); all of the file
// work above is the sweep's own thread's, in listing order.

#include "sweep/ShotNames.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Why a screenshot stayed where it was; the form words each for the player.
enum class StayCause {
    NotAPicture,        // not a bitmap or PNG that can be decoded (a 0-byte .png, text named .png, a damaged file)
    TooLargeForJpeg,    // wider or taller than JPEG allows, or its declared picture is over the size guard
    StillBeingWritten,  // another program still held it open for writing when the sweep's wait ran out
    Undeletable,        // read-only, held open by another program or on a disk that keeps it: it has no output
    Unreadable,         // could not be opened or read for another reason
    OutputPathTooLong,  // its output would not fit within the output folder's path length
    OutOfMemory,        // decoding or encoding it needed more memory than was free: the next sweep tries again
    PathTooLong,        // its own path is past what the system's calls take (the patch's PNGs, a deep System folder)
};

// A file as the listing found it; it has changed when either differs.
struct FileStamp {
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // a FILETIME
    bool operator==(const FileStamp&) const = default;
};

// name: as the player finds it, relative to the game's System folder:
// "shot0001.bmp", or "Screenshots\Shot0002.png" for the patch's PNGs; wide,
// since it may have characters outside the code page.
struct StayedScreenshot {
    std::wstring name;
    StayCause cause;
    FileStamp stamp{};
};

// Filled as the sweep goes, so it is complete also when an OutputFileError
// ends the sweep.
struct SweepReport {
    std::vector<StayedScreenshot> stayed;
    int done = 0;               // converted or moved, source gone
    bool stoppedEarly = false;  // keepGoing said stop: the rest were not touched
};

// How long one sweep waits in all for screenshots that another program
// still writes (the patched game saves its PNGs on a thread of their own).
inline constexpr std::chrono::milliseconds kWriterWait{3000};

// As many screenshots decoded and encoded at once as this process may use
// cores, at least one.
unsigned OneWorkerPerCore();

// One sweep, across its calls (the bitmaps, then the PNGs).
struct SweepRun {
    // Called after each screenshot (done, stayed or vanished), and while the
    // sweep waits for a writer or for the worker that converts the next
    // (every kAnswerEvery, ConversionWorkers.h); false stops the sweep
    // before the next screenshot. The form lets sent messages through in it.
    std::function<bool()> keepGoing = [] { return true; };
    SweepReport report;
    // How many screenshots a conversion decodes and encodes at once: 1 is
    // the sweep's own thread alone, one screenshot after another; more are
    // worker threads (ConversionWorkers.h), and the sweep's thread writes.
    unsigned workers = OneWorkerPerCore();

    // The sweep's own: what is left of its wait for writers, its numbering.
    std::chrono::milliseconds writerWaitLeft = kWriterWait;
    ShotNumbering numbering;
};

// gameFolder + "\Screenshots", the folder the patched game saves PNGs in.
std::string ScreenshotsFolderOf(const std::string& gameFolder);

// The outputs get names of their own, in ASCII, so only the source's own
// calls need its name, which may have characters outside the code page.
struct Screenshot {
    std::string folder;  // the game folder or its Screenshots folder
    std::wstring name;   // its long name in that folder
    FileStamp stamp{};   // as listed: the listing reaches also a file whose path is too long to open
};

// Every name taken before the first is handled: the bitmaps of the game
// folder (shot*.bmp by their long names), then the PNGs of its Screenshots
// folder (*.png by their long names); none from a folder that is missing.
std::vector<Screenshot> ListScreenshots(const std::string& gameFolder);

// Renames the file at path to the next free shot<N><extension> of numbering
// in folder, never replacing a file, and returns its new path; a name taken
// meanwhile means a fresh scan. Empty when the rename fails otherwise (the
// file is held, or on another volume): its number is then given again. The
// path is wide: a moved screenshot's name may lie outside the code page.
std::optional<std::string> TryRenameToNextShotName(const std::wstring& path, const std::string& folder,
                                                   const char* extension, ShotNumbering& numbering);

// targetFolder: nullopt converts in place (each screenshot into its own
// folder); otherwise into that folder. Output-side failures (a full disk, a
// held output) throw OutputFileError (imaging/PictureFiles.h); what workers
// converted ahead is dropped. With run.workers above 1 the workers are
// ended, whatever the end, before it returns.
void ConvertScreenshots(const std::vector<Screenshot>& screenshots, const std::optional<std::string>& targetFolder,
                        uint8_t quality, SweepRun& run);

// Each screenshot moved unchanged to the next free shot<N> of its own
// extension (in lower case) in targetFolder: renamed there on its own
// volume, else copied, and its source deleted once the copy is on the disk.
// Nothing is decoded.
void MoveScreenshots(const std::vector<Screenshot>& screenshots, const std::string& targetFolder, SweepRun& run);
