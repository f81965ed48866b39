#include "sweep/SweepFiles.h"

#include "base/ScopedWin.h"
#include "imaging/BitmapFile.h"
#include "sweep/NextShotFileName.h"

#include <stdexcept>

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
        names.emplace_back(found.cFileName);
    } while (FindNextFileA(search.get(), &found));
    return names;
}

namespace {

// An output name comes from a fresh scan, so it is taken only when something
// else wrote it since (another copy of the program, say); the scan then runs
// again. Nothing that is there is ever replaced.
constexpr int kNameAttempts = 100;

// write(path) returns false when path exists already.
template <class Write>
void WriteUnderNextFreeName(const std::string& folder, const char* extension, Write write) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
        if (write(NextShotPath(folder, extension))) return;
    throw std::runtime_error("Each free name in " + folder + " was taken before it could be written");
}

bool IsNameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Another program took the screenshot away between the listing and now.
bool Vanished(const std::string& path) {
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// CopyFileA returns while the copy may still be only in the cache; the source
// is deleted only once the copy is on the disk. Flushing needs a handle with
// write access, which a read-only copy (CopyFileA carries the attribute over)
// refuses, so the attribute is lifted while the copy is flushed.
void FlushToDisk(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw std::runtime_error("Cannot find the copy " + path);
    bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly && !SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
        throw std::runtime_error("Cannot open the copy " + path);
    ScopedHandle copy(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    bool flushed = copy && FlushFileBuffers(copy.get());
    copy.reset();
    if (readOnly) SetFileAttributesA(path.c_str(), attributes);
    if (!flushed) throw std::runtime_error("Cannot flush the copy " + path);
}

// CopyFileA reads a file that another program still has open for writing
// (the game still writing a shot), so it would copy a shot cut short and
// report success. Holding the source open for reading, with only reading and
// deleting shared, refuses such a writer, as reading a bitmap does.
// Empty when the file has vanished.
ScopedHandle OpenAgainstWriters(const std::string& path) {
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file && GetLastError() != ERROR_FILE_NOT_FOUND) throw std::runtime_error("Cannot open file " + path);
    return file;
}

}  // namespace

void ConvertScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                        const std::string& outputFolder, uint8_t quality) {
    // For this sweep only: its first screenshot alone pays for fresh pages.
    ConversionBuffers buffers;
    for (const std::string& name : names) {
        std::string source = gameFolder + "\\" + name;
        try {
            ReadBitmapFile(source, buffers);
        } catch (const ImagingError&) {
            if (Vanished(source)) continue;
            throw;
        }
        WriteUnderNextFreeName(outputFolder, ".jpg", [&](const std::string& output) {
            return WriteNewJpegFile(buffers.picture, output, quality, buffers);
        });
        // A source that cannot be deleted stays, and the next sweep takes it again.
        DeleteFileA(source.c_str());
    }
}

void MoveScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                     const std::string& outputFolder) {
    for (const std::string& name : names) {
        std::string source = gameFolder + "\\" + name;
        ScopedHandle noWriters = OpenAgainstWriters(source);
        if (!noWriters) continue;
        std::string output;
        WriteUnderNextFreeName(outputFolder, ".bmp", [&](const std::string& path) {
            if (CopyFileA(source.c_str(), path.c_str(), TRUE)) {
                output = path;
                return true;
            }
            if (IsNameTaken(GetLastError())) return false;
            ScopedNewFile partial(path);  // what the copy stored of it goes
            throw std::runtime_error("Cannot copy " + source);
        });
        ScopedNewFile copy(output);
        FlushToDisk(output);
        copy.Keep();
        DeleteFileA(source.c_str());
    }
}
