#include "sweep/SweepFiles.h"

#include "base/ScopedWin.h"
#include "imaging/BitmapFile.h"
#include "sweep/ShotNames.h"

#include <cstdio>

// Every name is taken before the first is handled, in the order the search
// gives them: a moved shot<N>.bmp written back into the searched folder
// matches the pattern again, and a search still open would hand it to this
// same sweep, over and over.
std::vector<std::string> ListScreenshots(const std::string& gameFolder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((gameFolder + "\\shot*.bmp").c_str(), &found));
    if (!search) return names;
    do {
        if (IsShotName(found.cFileName, ".bmp")) names.emplace_back(found.cFileName);
    } while (FindNextFileA(search.get(), &found));
    return names;
}

namespace {

// "~quill" and eight hex digits, ".tmp": no scan of the program matches it,
// by its long or its short name, and it is no longer than the longest shot
// name, so the folder check's room for that covers it too.
constexpr char kTemporaryPrefix[] = "~quill";
constexpr char kTemporaryExtension[] = ".tmp";
constexpr size_t kTemporaryDigits = 8;

bool IsTemporaryName(const std::string& name) {
    constexpr size_t prefix = sizeof kTemporaryPrefix - 1, extension = sizeof kTemporaryExtension - 1;
    if (name.size() != prefix + kTemporaryDigits + extension) return false;
    if (name.compare(0, prefix, kTemporaryPrefix) != 0) return false;
    if (name.compare(prefix + kTemporaryDigits, extension, kTemporaryExtension) != 0) return false;
    for (size_t i = prefix; i < prefix + kTemporaryDigits; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string TemporaryPath(const std::string& folder, unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%08X%s", kTemporaryPrefix, number, kTemporaryExtension);
    return folder + "\\" + name;
}

// A name is taken only when something else wrote it since it was chosen
// (another copy of the program, say); the next one is tried. Nothing that
// is there is ever replaced.
constexpr unsigned kNameAttempts = 100;

bool IsNameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// create(path) writes the whole output to path and returns false, creating
// nothing, when path exists already. Returns the temporary, owned until it
// is published.
template <class Create>
ScopedNewFile CreateTemporary(const std::string& folder, Create create) {
    for (unsigned number = 0; number < kNameAttempts; ++number) {
        std::string path = TemporaryPath(folder, number);
        if (create(path)) return ScopedNewFile(path);
    }
    throw OutputFileError("Each temporary name in " + folder + " is taken");
}

// Gives the finished temporary the next free shot name by a rename that
// never replaces a file; a name taken meanwhile means a fresh scan.
std::string PublishUnderNextShotName(ScopedNewFile& temporary, const std::string& folder, const char* extension) {
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string path = NextShotPath(folder, extension);
        if (MoveFileExA(temporary.path().c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            temporary.Keep();
            return path;
        }
        if (!IsNameTaken(GetLastError()))
            throw OutputFileError("Cannot rename " + temporary.path() + " to " + path);
    }
    throw OutputFileError("Each free name in " + folder + " was taken before it could be written");
}

// Another program took the screenshot away between the listing and now.
bool Vanished(const std::string& path) {
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// A source that cannot be deleted (read-only, held open by a viewer) would be
// handled again at every sweep, each time with one more output: its output
// goes again and the screenshot counts as failed. Returns whether the
// screenshot is done.
bool DeleteSourceOrTakeBackOutput(const std::string& source, const std::string& output) {
    if (DeleteFileA(source.c_str()) || Vanished(source)) return true;
    ScopedNewFile takenBack(output);
    return false;
}

// CopyFileA returns while the copy may still be only in the cache; it is
// named only once it is on the disk. Flushing needs a handle with write
// access, which a read-only copy (CopyFileA carries the attribute over)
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

// CopyFileA reads a file that another program still has open for writing
// (the game still writing a shot), so it would copy a shot cut short and
// report success. Holding the source open for reading, with only reading and
// deleting shared, refuses such a writer, as reading a bitmap does.
enum class SourceState { Held, Vanished, Refused };

SourceState HoldAgainstWriters(const std::string& path, ScopedHandle& held) {
    held.reset(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           0, nullptr));
    if (held) return SourceState::Held;
    return GetLastError() == ERROR_FILE_NOT_FOUND ? SourceState::Vanished : SourceState::Refused;
}

}  // namespace

void RemoveTemporaries(const std::string& outputFolder) {
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(
        FindFirstFileA((outputFolder + "\\" + kTemporaryPrefix + "*" + kTemporaryExtension).c_str(), &found));
    if (!search) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !IsTemporaryName(found.cFileName)) continue;
        ScopedNewFile leftOver(outputFolder + "\\" + found.cFileName);
    } while (FindNextFileA(search.get(), &found));
}

int ConvertScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                       const std::string& outputFolder, uint8_t quality) {
    int failed = 0;
    // For this sweep only: its first screenshot alone pays for fresh pages.
    ConversionBuffers buffers;
    for (const std::string& name : names) {
        std::string source = gameFolder + "\\" + name;
        try {
            ReadBitmapFile(source, buffers);
            ScopedNewFile temporary = CreateTemporary(outputFolder, [&](const std::string& path) {
                return WriteJpegFile(buffers.picture, path, quality, buffers);
            });
            std::string output = PublishUnderNextShotName(temporary, outputFolder, ".jpg");
            if (!DeleteSourceOrTakeBackOutput(source, output)) ++failed;
        } catch (const OutputFileError&) {
            throw;
        } catch (const ImagingError&) {
            // Not readable, not a bitmap, or not encodable: this one alone.
            if (!Vanished(source)) ++failed;
        }
    }
    return failed;
}

int MoveScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                    const std::string& outputFolder) {
    int failed = 0;
    for (const std::string& name : names) {
        std::string source = gameFolder + "\\" + name;
        ScopedHandle noWriters;
        switch (HoldAgainstWriters(source, noWriters)) {
            case SourceState::Held: break;
            case SourceState::Vanished: continue;
            case SourceState::Refused: ++failed; continue;
        }
        ScopedNewFile temporary = CreateTemporary(outputFolder, [&](const std::string& path) {
            if (CopyFileA(source.c_str(), path.c_str(), TRUE)) return true;
            if (IsNameTaken(GetLastError())) return false;
            ScopedNewFile partial(path);  // what the copy stored of it goes
            throw OutputFileError("Cannot copy " + source);
        });
        FlushToDisk(temporary.path());
        std::string output = PublishUnderNextShotName(temporary, outputFolder, ".bmp");
        noWriters.reset();
        if (!DeleteSourceOrTakeBackOutput(source, output)) ++failed;
    }
    return failed;
}
