/*
 * Gives each test a folder of its own and the file helpers that work in it. The code page versions
 * of the helpers convert their path and call the wide ones, so the file work is done in one place.
 * TempDir creates its folder in the constructor and removes the whole tree in the destructor,
 * which ignores entries that cannot be deleted.
 */
#include "tests/support/TempDir.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Works from the bottom up, since RemoveDirectoryW takes only an empty folder.
void RemoveTreeWide(const std::wstring& path) {
    ForEachFound(path + L"\\*", [&](const WIN32_FIND_DATAW& found) {
        std::wstring name = found.cFileName;
        // Following these two would enter the same folder again without end, or climb out and
        // delete the parent's contents.
        if (name == L"." || name == L"..") return;
        std::wstring child = path + L"\\" + name;
        // DeleteFileW refuses a read-only file. The test for a folder below uses the attributes
        // found before this change.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            RemoveTreeWide(child);
        } else {
            DeleteFileW(child.c_str());
        }
    });
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

}  // namespace

void RemoveTree(const std::string& path) { RemoveTreeWide(WideFromAnsi(path)); }

TempDir::TempDir() {
    // Shared by all objects of the process, so two made within the same tick still get different
    // names.
    static std::atomic<unsigned> counter{0};
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    for (;;) {
        std::ostringstream name;
        name << base << "qm-" << GetCurrentProcessId() << "-" << GetTickCount() << "-" << counter++;
        if (CreateDirectoryA(name.str().c_str(), nullptr)) {
            path_ = name.str();
            return;
        }
        // A taken name is tried again with the next counter value; another error would come back
        // each time, so it ends the loop.
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + name.str());
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

void TempDir::write(const std::string& name, const std::string& bytes) const { WriteWholeFile(file(name), bytes); }

std::string TempDir::subfolder(const std::string& name) const {
    std::string path = file(name);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::wstring TempDir::file(const std::wstring& name) const { return WideFromAnsi(path_) + L"\\" + name; }

std::string ReadWholeFile(const std::string& path) { return ReadWholeFile(WideFromAnsi(path)); }

// libstdc++ opens a wide path with _wfopen.
std::string ReadWholeFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + AnsiFromWide(path));
    std::ostringstream bytes;
    // An empty file gives an empty string: inserting nothing sets the fail bit of bytes, which
    // str() does not look at.
    bytes << in.rdbuf();
    return bytes.str();
}

bool FileExists(const std::string& path) { return FileExists(WideFromAnsi(path)); }

// True for a folder as well as for a file.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteWholeFile(const std::string& path, const std::string& bytes) { WriteWholeFile(WideFromAnsi(path), bytes); }

void WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + AnsiFromWide(path));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> SortedNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    for (const std::wstring& name : SortedNames(WideFromAnsi(folder), WideFromAnsi(pattern)))
        names.push_back(AnsiFromWide(name));
    // Sorted again because the conversion can change the order: a character that becomes '?' now
    // sorts before the letters.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> SortedNames(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    ForEachFound(folder + L"\\" + pattern, [&](const WIN32_FIND_DATAW& found) {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    });
    std::sort(names.begin(), names.end());
    return names;
}

// Adds one nested folder per round until the length is reached; a base already that long is
// returned as it is.
std::string FolderOfLength(const TempDir& base, size_t length) {
    std::string folder = base.path();
    while (folder.size() < length) {
        size_t segment = std::min<size_t>(100, length - folder.size() - 1);
        // From a base of 20 characters to 122, 101 remain after the separator. A segment of 100
        // would leave 1, just the next separator, so 99 is taken and a last folder of 1 follows:
        // 20 + 100 + 2 = 122.
        if (length - folder.size() - 1 - segment == 1) --segment;  // no segment of length 0 next
        folder += '\\';
        folder.append(segment, 'f');
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder;
}
