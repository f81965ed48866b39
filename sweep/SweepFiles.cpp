#include "sweep/SweepFiles.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "imaging/BitmapFile.h"
#include "imaging/JpegEncoder.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr char kScreenshotsFolderName[] = "Screenshots";
constexpr char kBitmapExtension[] = ".bmp";
constexpr char kPngExtension[] = ".png";
constexpr char kJpegExtension[] = ".jpg";

bool IsPng(const Screenshot& screenshot) { return IsPngScreenshotName(screenshot.name); }

std::wstring PathOf(const Screenshot& screenshot) { return WideFromAnsi(screenshot.folder) + L"\\" + screenshot.name; }

// As the player finds it from the System folder.
std::wstring ReportedName(const Screenshot& screenshot) {
    return IsPng(screenshot) ? WideFromAnsi(kScreenshotsFolderName) + L"\\" + screenshot.name : screenshot.name;
}

// An entry of either search, ANSI or wide.
template <class FindData>
bool IsFolder(const FindData& entry) {
    return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
}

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

// Gives the finished file the next free shot name by a rename that never
// replaces a file; a name taken meanwhile means a fresh scan.
std::string RenameToNextShotName(const std::string& path, const std::string& folder, const char* extension,
                                 ShotNumbering& numbering) {
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string shotPath = numbering.NextPath(folder, extension);
        if (MoveFileExA(path.c_str(), shotPath.c_str(), MOVEFILE_WRITE_THROUGH)) return shotPath;
        if (!IsNameTakenError(GetLastError())) throw OutputFileError("Cannot rename " + path + " to " + shotPath);
        numbering.Rescan(folder, extension);
    }
    throw OutputFileError("Each free name in " + folder + " was taken before it could be written");
}

std::string PublishUnderNextShotName(ScopedNewFile& temporary, const std::string& folder, const char* extension,
                                     ShotNumbering& numbering) {
    std::string path = RenameToNextShotName(temporary.path(), folder, extension, numbering);
    temporary.Keep();
    return path;
}

// Another program took the screenshot away between the listing and now.
bool Vanished(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// A source that cannot be deleted (read-only, held open by a viewer) would be
// handled again at every sweep, each time with one more output: its output
// goes again and the screenshot stays. Under Wine, on a read-only mount or
// for an immutable file, DeleteFileW reports success and the file stays, so
// a reported delete is checked. Returns whether the screenshot is done.
bool DeleteSourceOrTakeBackOutput(const std::wstring& source, const std::string& output, SweepRun& run,
                                  const char* extension) {
    bool deleted = DeleteFileW(source.c_str()) ? GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES
                                               : Vanished(source);
    if (deleted) return true;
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

// Reads a file at any offset, a block at a time, for the leftover checks
// below: none of them needs the whole file in memory.
class FileReader {
public:
    explicit FileReader(const std::string& path)
        : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
        LARGE_INTEGER size;
        opened_ = file_ && GetFileSizeEx(file_.get(), &size);
        if (opened_) size_ = static_cast<uint64_t>(size.QuadPart);
    }
    bool opened() const { return opened_; }
    uint64_t size() const { return size_; }

    // Whether count bytes at offset were read into out.
    bool ReadAt(uint64_t offset, uint8_t* out, size_t count) {
        if (offset > size_ || count > size_ - offset) return false;
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        DWORD got = 0;
        return SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN) &&
               ReadFile(file_.get(), out, static_cast<DWORD>(count), &got, nullptr) && got == count;
    }

    // The byte at offset, through a block buffer; -1 past the end.
    int ByteAt(uint64_t offset) {
        if (offset < blockStart_ || offset >= blockStart_ + blockSize_) {
            blockSize_ = static_cast<size_t>(std::min<uint64_t>(block_.size(), size_ - std::min(offset, size_)));
            blockStart_ = offset;
            if (blockSize_ == 0 || !ReadAt(offset, block_.data(), blockSize_)) {
                blockSize_ = 0;
                return -1;
            }
        }
        return block_[offset - blockStart_];
    }

private:
    ScopedHandle file_;
    bool opened_ = false;
    uint64_t size_ = 0;
    std::array<uint8_t, 64 * 1024> block_{};
    uint64_t blockStart_ = 0;
    size_t blockSize_ = 0;
};

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

uint32_t ReadBigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}

// A copied bitmap is complete when it is as long as its header says.
bool IsCompleteBitmap(FileReader& file) {
    constexpr size_t kFileHeaderSize = 14;
    std::array<uint8_t, 6> header;
    if (!file.ReadAt(0, header.data(), header.size())) return false;
    uint32_t declaredSize = ReadLittleEndian32(header.data() + 2);
    return declaredSize > kFileHeaderSize && file.size() >= declaredSize;
}

// A PNG is complete through its IEND chunk: each chunk's length leads to the
// next.
bool IsCompletePng(FileReader& file) {
    constexpr uint64_t kSignatureSize = 8, kChunkFrame = 12;  // length, type, CRC
    uint64_t offset = kSignatureSize;
    std::array<uint8_t, 8> chunk;
    while (file.ReadAt(offset, chunk.data(), chunk.size())) {
        uint64_t end = offset + kChunkFrame + ReadBigEndian32(chunk.data());
        if (end > file.size()) return false;
        if (std::equal(chunk.begin() + 4, chunk.end(), "IEND")) return true;
        offset = end;
    }
    return false;
}

// A JPEG is complete from its start marker to its end marker: the segments
// are walked by their lengths, and the entropy-coded data after a start of
// scan runs to the next marker that is neither a stuffed 0xFF nor a restart.
bool IsCompleteJpeg(FileReader& file) {
    uint64_t offset = 2;  // after SOI
    for (;;) {
        if (file.ByteAt(offset) != 0xFF) return false;
        int marker = file.ByteAt(offset + 1);
        while (marker == 0xFF) marker = file.ByteAt(++offset + 1);
        if (marker < 0) return false;
        if (marker == 0xD9) return true;  // EOI
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            offset += 2;
            continue;
        }
        int high = file.ByteAt(offset + 2), low = file.ByteAt(offset + 3);
        if (high < 0 || low < 0) return false;
        offset += 2 + (uint64_t(high) << 8 | uint64_t(low));
        if (marker != 0xDA) continue;  // not SOS
        for (;; ++offset) {
            int byte = file.ByteAt(offset);
            if (byte < 0) return false;
            if (byte != 0xFF) continue;
            int next = file.ByteAt(offset + 1);
            if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
            ++offset;
        }
    }
}

struct LeftoverCheck {
    bool read = false;                // else held or refused: it is left for a later sweep
    const char* extension = nullptr;  // of a complete output, by its signature
};

// An empty leftover, one cut short or a stranger has no extension.
LeftoverCheck CheckLeftover(const std::string& path) {
    FileReader file(path);
    if (!file.opened()) return {};
    std::array<uint8_t, 8> start{};
    const char* extension = nullptr;
    constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool jpeg = file.ReadAt(0, start.data(), 2) && start[0] == 0xFF && start[1] == 0xD8;
    bool bitmap = !jpeg && start[0] == 'B' && start[1] == 'M';
    bool png = !jpeg && !bitmap && file.ReadAt(0, start.data(), start.size()) && start == kPngSignature;
    if (jpeg && IsCompleteJpeg(file)) extension = kJpegExtension;
    if (bitmap && IsCompleteBitmap(file)) extension = kBitmapExtension;
    if (png && IsCompletePng(file)) extension = kPngExtension;
    return {true, extension};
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

const Bitmap& ReadScreenshot(const Screenshot& screenshot, ConversionBuffers& buffers) {
    return IsPng(screenshot) ? ReadPngFile(PathOf(screenshot), buffers) : ReadBitmapFile(PathOf(screenshot), buffers);
}

// Handles each screenshot with handle(screenshot), which returns whether it
// is done or throws the failure of its source; records the outcome, and asks
// keepGoing between screenshots.
template <class Handle>
void Sweep(const std::vector<Screenshot>& screenshots, SweepRun& run, Handle handle) {
    for (size_t i = 0; i < screenshots.size(); ++i) {
        if (i > 0 && !run.keepGoing()) {
            run.report.stoppedEarly = true;
            return;
        }
        const Screenshot& screenshot = screenshots[i];
        auto stay = [&](StayCause cause) { run.report.stayed.push_back({ReportedName(screenshot), cause}); };
        try {
            if (handle(screenshot)) {
                ++run.report.done;
            } else {
                stay(StayCause::Undeletable);
            }
        } catch (const StopRequested&) {
            run.report.stoppedEarly = true;
            return;
        } catch (const OutputPathTooLong&) {
            stay(StayCause::OutputPathTooLong);
        } catch (const OutputFileError&) {
            throw;
        } catch (const FileInUseError&) {
            stay(StayCause::StillBeingWritten);
        } catch (const OutOfMemoryError&) {
            stay(StayCause::OutOfMemory);
        } catch (const PictureTooLargeError&) {
            stay(StayCause::TooLargeForJpeg);
        } catch (const FileReadError&) {
            if (!Vanished(PathOf(screenshot))) stay(StayCause::Unreadable);
        } catch (const ImagingError&) {
            // A 0-byte or damaged file, or one that is no picture at all.
            if (!Vanished(PathOf(screenshot))) stay(StayCause::NotAPicture);
        }
    }
}

}  // namespace

std::string ScreenshotsFolderOf(const std::string& gameFolder) { return gameFolder + "\\" + kScreenshotsFolderName; }

// Every name is taken before the first is handled: a moved shot<N>.bmp
// written back into the searched folder matches the pattern again, and a
// search still open would hand it to this same sweep, over and over.
std::vector<Screenshot> ListScreenshots(const std::string& gameFolder) {
    std::vector<Screenshot> screenshots;
    ForEachFound(WideFromAnsi(gameFolder + "\\shot*" + kBitmapExtension), [&](const WIN32_FIND_DATAW& entry) {
        // A folder of a shot name is listed too, as it always was: it stays,
        // as unreadable, and the player is told of it.
        if (IsShotName(entry.cFileName, kBitmapExtension)) screenshots.push_back({gameFolder, entry.cFileName});
    });
    // The patch's own folder: any name, no subfolder.
    std::string screenshotsFolder = ScreenshotsFolderOf(gameFolder);
    ForEachFound(WideFromAnsi(screenshotsFolder + "\\*" + kPngExtension), [&](const WIN32_FIND_DATAW& entry) {
        if (!IsFolder(entry) && IsPngScreenshotName(entry.cFileName))
            screenshots.push_back({screenshotsFolder, entry.cFileName});
    });
    return screenshots;
}

// A killed copy's temporary may be the only copy of its screenshot: on a
// drive without a journal a rename is not ordered on the disk against the
// source's delete, so a power cut can keep the temporary and lose the
// source. One that is complete is published like any output (if its source
// is still there, that is the one duplicate a kill may leave); only one cut
// short goes. A 0-byte one cannot tell and goes: what it stood for is empty.
void RecoverLeftovers(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::vector<std::string> leftovers;
        ForEachFound(folder + "\\" + TemporaryPattern(), [&](const WIN32_FIND_DATAA& entry) {
            if (!IsFolder(entry) && IsTemporaryName(entry.cFileName)) leftovers.push_back(entry.cFileName);
        });
        ShotNumbering numbering;
        for (const std::string& name : leftovers) {
            std::string path = folder + "\\" + name;
            LeftoverCheck check = CheckLeftover(path);
            if (!check.read) continue;
            if (check.extension) {
                RenameToNextShotName(path, folder, check.extension, numbering);
            } else {
                DeleteOutputFile(path);
            }
        }
    }
}

void ConvertScreenshots(const std::vector<Screenshot>& screenshots, const std::optional<std::string>& targetFolder,
                        uint8_t quality, SweepRun& run) {
    // For this sweep only: its first screenshot alone pays for fresh pages.
    ConversionBuffers buffers;
    Sweep(screenshots, run, [&](const Screenshot& screenshot) {
        const std::string& outputFolder = targetFolder ? *targetFolder : screenshot.folder;
        RequireRoomForOutputs(outputFolder);
        const Bitmap& picture =
            WaitingForWriters(run, [&]() -> const Bitmap& { return ReadScreenshot(screenshot, buffers); });
        // Encoded once: the name loop below only creates and writes.
        std::span<const uint8_t> jpeg = EncodeJpeg(picture, quality, buffers.jpeg);
        ScopedNewFile temporary =
            CreateTemporary(outputFolder, [&](const std::string& path) { return WriteNewFile(path, jpeg); });
        std::string output = PublishUnderNextShotName(temporary, outputFolder, kJpegExtension, run.numbering);
        return DeleteSourceOrTakeBackOutput(PathOf(screenshot), output, run, kJpegExtension);
    });
}

void MoveScreenshots(const std::vector<Screenshot>& screenshots, const std::string& targetFolder, SweepRun& run) {
    Sweep(screenshots, run, [&](const Screenshot& screenshot) {
        const char* extension = IsPng(screenshot) ? kPngExtension : kBitmapExtension;
        std::wstring source = PathOf(screenshot);
        RequireRoomForOutputs(targetFolder);
        ScopedHandle noWriters = WaitingForWriters(run, [&] { return HoldAgainstWriters(source); });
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
        FlushToDisk(temporary.path());
        std::string output = PublishUnderNextShotName(temporary, targetFolder, extension, run.numbering);
        noWriters.reset();
        return DeleteSourceOrTakeBackOutput(source, output, run, extension);
    });
}
