#include "sweep/SweepFiles.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "imaging/PictureFiles.h"
#include "imaging/JpegEncoder.h"
#include "imaging/OutputFiles.h"
#include "sweep/ConversionBudget.h"
#include "sweep/ConversionWorkers.h"

#include <algorithm>
#include <span>
#include <thread>
#include <utility>

namespace {

constexpr char kScreenshotsFolderName[] = "Screenshots";

bool IsPng(const Screenshot& screenshot) { return IsPngScreenshotName(screenshot.name); }

std::wstring PathOf(const Screenshot& screenshot) { return WideFromAnsi(screenshot.folder) + L"\\" + screenshot.name; }

// As the player finds it from the System folder.
std::wstring ReportedName(const Screenshot& screenshot) {
    return IsPng(screenshot) ? WideFromAnsi(kScreenshotsFolderName) + L"\\" + screenshot.name : screenshot.name;
}

bool IsFolder(const WIN32_FIND_DATAW& entry) { return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name is taken only when something else wrote it since it was chosen
// (another copy of the program, say); the next one is tried. Nothing that
// is there is ever replaced.
constexpr unsigned kNameAttempts = 100;

// write(path) writes the whole output to path and returns false, creating
// nothing, when path exists already. Returns the temporary, owned until it
// is published.
template <class Write>
ScopedNewFile CreateTemporary(const std::string& folder, Write write) {
    for (unsigned number = 0; number < kNameAttempts; ++number) {
        std::string path = folder + "\\" + TemporaryName(number);
        if (write(path)) return ScopedNewFile(path);
    }
    throw OutputFileError("Each temporary name in " + folder + " is taken");
}

std::string PublishUnderNextShotName(ScopedNewFile& temporary, const std::string& folder, const char* extension,
                                     ShotNumbering& numbering) {
    std::optional<std::string> shotPath =
        TryRenameToNextShotName(WideFromAnsi(temporary.path()), folder, extension, numbering);
    if (!shotPath) throw OutputFileError("Cannot rename " + temporary.path() + " into " + folder);
    temporary.Keep();
    return *shotPath;
}

// Another program took the screenshot away between the listing and now.
bool Vanished(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Neither the game's bitmaps nor the patch's PNGs record when they were
// taken: the file's own times are all there is, so each output carries them.
struct FileTimes {
    FILETIME creation;
    FILETIME lastWrite;
};

// None when they cannot be read: the output then keeps its own.
std::optional<FileTimes> TimesOf(HANDLE file) {
    FileTimes times;
    if (!GetFileTime(file, &times.creation, nullptr, &times.lastWrite)) return std::nullopt;
    return times;
}

// On the temporary, before it is published, so that a complete leftover
// carries them too. A time that cannot be set (a drive that refuses it) is
// not worth a screenshot: the output keeps its own.
void GiveTimes(const std::string& temporary, const std::optional<FileTimes>& times) {
    if (!times) return;
    ScopedHandle file(
        CreateFileA(temporary.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) SetFileTime(file.get(), &times->creation, nullptr, &times->lastWrite);
}

// Windows' calls refuse a path of MAX_PATH characters or more (the sweep
// does not write the \\?\ form), saying that it is too long or not found,
// while the listing of its short folder path still finds the file; Wine's W
// calls take any length.
bool PathTooLongToOpen(const std::wstring& path) {
    if (path.size() < MAX_PATH) return false;
    const bool failed = GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    const DWORD error = GetLastError();
    return failed && (error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_PATH_NOT_FOUND);
}

FileStamp StampOf(const WIN32_FIND_DATAW& entry) {
    return {uint64_t{entry.nFileSizeHigh} << 32 | entry.nFileSizeLow,
            uint64_t{entry.ftLastWriteTime.dwHighDateTime} << 32 | entry.ftLastWriteTime.dwLowDateTime};
}

bool IsReadOnly(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(file, &information) && information.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
}

// After its delete was set and its handle closed, whether a source is gone or
// going. Under Wine its name stays in two cases: the file system refused the
// unlink at the close though the delete was reported set (a read-only mount,
// an immutable file), or another program has it open for its attributes
// alone, which no sharing refuses, and the delete waits for that handle.
// Only the first refuses a write too; any other doubt keeps both copies.
// Windows hides a file whose delete is pending at once.
bool GoneOrGoing(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    ScopedHandle writable(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return writable || GetLastError() != ERROR_ACCESS_DENIED;
}

// A source that cannot be deleted (read-only, held open by another program)
// would be handled again at every sweep, each time with one more output, so
// it stays without one. It is opened for deleting, sharing nothing, before
// its output is published, so that any other program's handle refuses it
// whatever that one shares: a viewer that shares deleting would otherwise
// keep the file, its delete only pending, while its output went, and take
// both away when it closed. A kill before the delete leaves the one
// duplicate; a kill after it closes the handle, and the delete happens.
class SourceToDelete {
public:
    explicit SourceToDelete(std::wstring path)
        : path_(std::move(path)),
          handle_(CreateFileW(path_.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr)),
          vanished_(!handle_ && Vanished(path_)),
          refused_(!vanished_ && (!handle_ || IsReadOnly(handle_.get()))) {}

    // It stays, and its output is not to be published.
    bool refused() const { return refused_; }

    // None for a source that is gone already.
    std::optional<FileTimes> times() const { return handle_ ? TimesOf(handle_.get()) : std::nullopt; }

    // Whether it is gone or going; false: it stays, and its output is to go.
    bool Delete() {
        if (vanished_) return true;
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (!SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition, sizeof disposition))
            return false;
        handle_.reset();
        return GoneOrGoing(path_);
    }

private:
    std::wstring path_;
    ScopedHandle handle_;
    bool vanished_;
    bool refused_;
};

// Returns whether the screenshot is done.
bool DeleteSourceOrTakeBackOutput(SourceToDelete& source, const std::string& output, SweepRun& run,
                                  const char* extension) {
    if (source.Delete()) return true;
    DeleteOutputFile(output);
    // Its number is free again.
    run.numbering.Rescan(output.substr(0, output.rfind('\\')), extension);
    return false;
}

// CopyFileW returns while the copy may still be only in the cache; it is
// named only once it is on the disk. Flushing needs a handle with write
// access, which a read-only copy (CopyFileW carries the attribute over)
// refuses, so the attribute is lifted while the copy is flushed.
void FlushToDisk(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw OutputFileError("Cannot find the copy " + path);
    bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly && !SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
        throw OutputFileError("Cannot open the copy " + path);
    ScopedHandle copy(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    bool flushed = copy && FlushFileBuffers(copy.get());
    copy.reset();
    if (readOnly) SetFileAttributesA(path.c_str(), attributes);
    if (!flushed) throw OutputFileError("Cannot flush the copy " + path);
}

// The output's path would pass MAX_PATH (see LeavesRoomForEveryShotName):
// the folder checks see to the game and target folders, not to the
// Screenshots folder that converting in place writes to.
struct OutputPathTooLong {};

void RequireRoomForOutputs(const std::string& folder) {
    if (!LeavesRoomForEveryShotName(folder)) throw OutputPathTooLong();
}

// The sweep asked to stop while it waited for a writer: the screenshot in
// hand is left as it is, like the rest.
struct StopRequested {};

// Runs open() again while another program holds the file, out of what is
// left of the sweep's wait; the FileInUseError goes on once none is left.
template <class Open>
decltype(auto) WaitingForWriters(SweepRun& run, Open open) {
    constexpr std::chrono::milliseconds kStep{100};
    for (;;) {
        try {
            return open();
        } catch (const FileInUseError&) {
            if (run.writerWaitLeft <= std::chrono::milliseconds::zero()) throw;
        }
        // Under Wine, GetTickCount64 fell far behind these sleeps (a 3 s
        // budget took 32 s); the performance counter keeps up.
        auto start = std::chrono::steady_clock::now();
        Sleep(static_cast<DWORD>(std::min(kStep, run.writerWaitLeft).count()));
        auto waited = std::chrono::steady_clock::now() - start;
        run.writerWaitLeft -= std::chrono::duration_cast<std::chrono::milliseconds>(waited);
        if (!run.keepGoing()) throw StopRequested();
    }
}

// CopyFileW reads a file that another program still has open for writing
// (the game still writing a shot), so it would copy a shot cut short and
// report success. Holding the source open for reading, with only reading and
// deleting shared, refuses such a writer, as reading a bitmap does.
ScopedHandle HoldAgainstWriters(const std::wstring& path) {
    ScopedHandle held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (held) return held;
    if (GetLastError() == ERROR_SHARING_VIOLATION) throw FileInUseError("Cannot open file " + AnsiFromWide(path));
    throw FileReadError("Cannot open file " + AnsiFromWide(path));
}

const Bitmap& ReadScreenshot(const Screenshot& screenshot, ConversionBuffers& buffers,
                             const PictureSizeHook& sized = {}) {
    return IsPng(screenshot) ? ReadPngFile(PathOf(screenshot), buffers, sized)
                             : ReadBitmapFile(PathOf(screenshot), buffers, sized);
}

// What a worker's failure gets: a writer's hold is waited for on the sweep's
// thread, in its turn, as without workers; memory that ran out beside the
// workers may be there with none.
enum class SecondTry { None, BesideTheWorkers, WithoutWorkers };

SecondTry SecondTryFor(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const FileInUseError&) {
        return SecondTry::BesideTheWorkers;
    } catch (const OutOfMemoryError&) {
        return SecondTry::WithoutWorkers;
    } catch (...) {
        return SecondTry::None;
    }
}

// Handles each screenshot with handle(index, screenshot), which returns
// whether it is done or throws the failure of its source; records the
// outcome, and asks keepGoing between screenshots.
template <class Handle>
void Sweep(const std::vector<Screenshot>& screenshots, SweepRun& run, Handle handle) {
    for (size_t i = 0; i < screenshots.size(); ++i) {
        if (i > 0 && !run.keepGoing()) {
            run.report.stoppedEarly = true;
            return;
        }
        const Screenshot& screenshot = screenshots[i];
        auto stay = [&](StayCause cause) {
            run.report.stayed.push_back({ReportedName(screenshot), cause, screenshot.stamp});
        };
        try {
            if (handle(i, screenshot)) {
                ++run.report.done;
            } else {
                stay(StayCause::Undeletable);
            }
        } catch (const StopRequested&) {
            run.report.stoppedEarly = true;
            return;
        } catch (const OutputPathTooLong&) {
            // Its own path comes first: it could not even be read.
            stay(PathTooLongToOpen(PathOf(screenshot)) ? StayCause::PathTooLong : StayCause::OutputPathTooLong);
        } catch (const OutputFileError&) {
            throw;
        } catch (const FileInUseError&) {
            stay(StayCause::StillBeingWritten);
        } catch (const OutOfMemoryError&) {
            stay(StayCause::OutOfMemory);
        } catch (const PictureTooLargeError&) {
            stay(StayCause::TooLargeForJpeg);
        } catch (const FileReadError&) {
            if (PathTooLongToOpen(PathOf(screenshot))) {
                stay(StayCause::PathTooLong);
            } else if (!Vanished(PathOf(screenshot))) {
                stay(StayCause::Unreadable);
            }
        } catch (const ImagingError&) {
            // A 0-byte or damaged file, or one that is no picture at all.
            if (!Vanished(PathOf(screenshot))) stay(StayCause::NotAPicture);
        }
    }
}

}  // namespace

std::optional<std::string> TryRenameToNextShotName(const std::wstring& path, const std::string& folder,
                                                   const char* extension, ShotNumbering& numbering) {
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string shotPath = numbering.NextPath(folder, extension);
        if (MoveFileExW(path.c_str(), WideFromAnsi(shotPath).c_str(), MOVEFILE_WRITE_THROUGH)) return shotPath;
        if (!IsNameTakenError(GetLastError())) {
            numbering.GiveBack(folder, extension);
            return std::nullopt;
        }
        numbering.Rescan(folder, extension);
    }
    throw OutputFileError("Each free name in " + folder + " was taken before it could be written");
}

std::string ScreenshotsFolderOf(const std::string& gameFolder) { return gameFolder + "\\" + kScreenshotsFolderName; }

// Every name is taken before the first is handled: a moved shot<N>.bmp
// written back into the searched folder matches the pattern again, and a
// search still open would hand it to this same sweep, over and over.
std::vector<Screenshot> ListScreenshots(const std::string& gameFolder) {
    std::vector<Screenshot> screenshots;
    ForEachFound(WideFromAnsi(gameFolder + "\\shot*" + kBitmapExtension), [&](const WIN32_FIND_DATAW& entry) {
        // A folder of a shot name is listed too, as it always was: it stays,
        // as unreadable, and the player is told of it.
        if (IsShotName(entry.cFileName, kBitmapExtension))
            screenshots.push_back({gameFolder, entry.cFileName, StampOf(entry)});
    });
    // The patch's own folder: any name, no subfolder.
    std::string screenshotsFolder = ScreenshotsFolderOf(gameFolder);
    ForEachFound(WideFromAnsi(screenshotsFolder + "\\*" + kPngExtension), [&](const WIN32_FIND_DATAW& entry) {
        if (!IsFolder(entry) && IsPngScreenshotName(entry.cFileName))
            screenshots.push_back({screenshotsFolder, entry.cFileName, StampOf(entry)});
    });
    return screenshots;
}

unsigned OneWorkerPerCore() { return std::max(1u, std::thread::hardware_concurrency()); }

void ConvertScreenshots(const std::vector<Screenshot>& screenshots, const std::optional<std::string>& targetFolder,
                        uint8_t quality, SweepRun& run) {
    // For this sweep only: its first screenshot alone pays for fresh pages.
    ConversionBuffers buffers;
    // Encoded once: the name loop below only creates and writes.
    auto convertHere = [&](const Screenshot& screenshot, ConversionBuffers& into) {
        const Bitmap& picture =
            WaitingForWriters(run, [&]() -> const Bitmap& { return ReadScreenshot(screenshot, into); });
        return EncodeJpeg(picture, quality, into.jpeg);
    };
    // With more than one at once, workers convert ahead: started at the
    // first screenshot, and again after one that had to be converted with
    // none running.
    bool workersWanted = run.workers > 1;
    std::optional<ConversionWorkers> workers;
    auto startWorkers = [&](size_t first) {
        const uint64_t budget = ConversionBudget(LargestFreeBlock());
        const unsigned count =
            WorkersWithin(budget, static_cast<unsigned>(std::min<size_t>(run.workers, screenshots.size() - first)));
        if (count > 1) {
            workers.emplace(first, screenshots.size(), count, budget,
                            [&](size_t index, ConversionBuffers& into, const PictureSizeHook& sized) {
                                return EncodeJpeg(ReadScreenshot(screenshots[index], into, sized), quality, into.jpeg);
                            });
            if (workers->started() > 0) return;
            workers.reset();
        }
        workersWanted = false;
    };
    Sweep(screenshots, run, [&](size_t index, const Screenshot& screenshot) {
        const std::string& outputFolder = targetFolder ? *targetFolder : screenshot.folder;
        if (workersWanted && !workers) startWorkers(index);
        std::optional<Converted> converted;
        if (workers) {
            converted = workers->Take(index, run.keepGoing);
            if (!converted) throw StopRequested();
        }
        RequireRoomForOutputs(outputFolder);
        // Tried again here, in buffers of its own that go with it.
        ConversionBuffers forThisOne;
        std::span<const uint8_t> jpeg;
        if (!converted) {
            jpeg = convertHere(screenshot, buffers);
        } else if (!converted->failure) {
            jpeg = converted->jpeg;
        } else {
            const SecondTry secondTry = SecondTryFor(converted->failure);
            if (secondTry == SecondTry::None) std::rethrow_exception(converted->failure);
            // Their work ahead is dropped; they start again after this one.
            if (secondTry == SecondTry::WithoutWorkers) workers.reset();
            jpeg = convertHere(screenshot, forThisOne);
        }
        SourceToDelete source(PathOf(screenshot));
        if (source.refused()) return false;
        ScopedNewFile temporary =
            CreateTemporary(outputFolder, [&](const std::string& path) { return WriteNewFile(path, jpeg); });
        GiveTimes(temporary.path(), source.times());
        std::string output = PublishUnderNextShotName(temporary, outputFolder, kJpegExtension, run.numbering);
        return DeleteSourceOrTakeBackOutput(source, output, run, kJpegExtension);
    });
}

void MoveScreenshots(const std::vector<Screenshot>& screenshots, const std::string& targetFolder, SweepRun& run) {
    Sweep(screenshots, run, [&](size_t, const Screenshot& screenshot) {
        const char* extension = IsPng(screenshot) ? kPngExtension : kBitmapExtension;
        std::wstring source = PathOf(screenshot);
        RequireRoomForOutputs(targetFolder);
        ScopedHandle noWriters = WaitingForWriters(run, [&] { return HoldAgainstWriters(source); });
        // A rename would take a read-only source along; it stays, as it does
        // where its delete is refused (another volume, converting).
        if (IsReadOnly(noWriters.get())) return false;
        // On the source's own volume a move is a rename, under the hold:
        // atomic, so that a kill leaves the screenshot in one place, and its
        // times kept. Refused (another volume, a viewer that does not share
        // deleting), it is a copy and a delete, which decide it.
        if (TryRenameToNextShotName(source, targetFolder, extension, run.numbering)) return true;
        ScopedNewFile temporary = CreateTemporary(targetFolder, [&](const std::string& path) {
            if (CopyFileW(source.c_str(), WideFromAnsi(path).c_str(), TRUE)) return true;
            if (IsNameTakenError(GetLastError())) return false;
            DeleteOutputFile(path);  // what the copy stored of it goes
            // Decided by the source: one that cannot be opened for reading
            // now (deleted meanwhile, its drive gone) fails alone; otherwise
            // the output side failed, and every later copy would too.
            HoldAgainstWriters(source);
            throw OutputFileError("Cannot copy " + AnsiFromWide(source));
        });
        // CopyFileW keeps the last-write time, not the creation time.
        GiveTimes(temporary.path(), TimesOf(noWriters.get()));
        FlushToDisk(temporary.path());
        noWriters.reset();
        SourceToDelete deletable(source);
        if (deletable.refused()) return false;
        std::string output = PublishUnderNextShotName(temporary, targetFolder, extension, run.numbering);
        return DeleteSourceOrTakeBackOutput(deletable, output, run, extension);
    });
}
