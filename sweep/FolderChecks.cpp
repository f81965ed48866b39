#include "sweep/FolderChecks.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "sweep/ShotNames.h"
#include "sweep/SweepFiles.h"

#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr char kGameFileName[] = "UnrealTournament.exe";

// The ANSI calls refuse paths past MAX_PATH less the terminator (error 206);
// CopyFileA alone takes them, so an output there would stay beside its
// source at every sweep.
bool FitsWithinMaxPath(const std::string& folder, size_t nameLength) {
    return folder.size() + 1 + nameLength <= MAX_PATH - 1;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a folder that failed its check is refused for its length: it is
// there, or its path is past what the ANSI calls can look at. One that is
// plainly not there keeps the message that says so.
bool IsTooLong(const std::string& folder, size_t nameLength) {
    return !FitsWithinMaxPath(folder, nameLength) && (folder.size() >= MAX_PATH || IsFolder(folder));
}

struct FolderIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    // Only for volume 0, which Wine gives to every file system that is not a
    // drive letter's root (and below a mapped letter), with the inode number
    // as the index: two folders on two such mounts can agree in both.
    std::wstring resolvedPath;

    bool operator==(const FolderIdentity&) const = default;
};

// The path the file system resolves the folder to: links followed, each name
// as stored, under the one drive letter Wine names it by whichever way it
// was opened. Compared as it is, since two mounts can differ in case alone.
std::optional<std::wstring> ResolvedPathOf(HANDLE folder) {
    // The longest path the system has, wherever links lead.
    std::wstring path(32768, L'\0');
    DWORD length = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) return std::nullopt;
    path.resize(length);
    return path;
}

// What a folder is, whatever path leads to it: forward slashes, "." and
// "..", 8.3 short names, another drive letter mapped onto it, or Wine's Z:.
std::optional<FolderIdentity> IdentityOf(const std::string& folder) {
    // Only folders opened with backup semantics give a handle.
    ScopedHandle handle(CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!handle || !GetFileInformationByHandle(handle.get(), &information)) return std::nullopt;
    FolderIdentity identity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow, {}};
    if (identity.volume == 0) {
        std::optional<std::wstring> resolved = ResolvedPathOf(handle.get());
        if (!resolved) return std::nullopt;
        identity.resolvedPath = std::move(*resolved);
    }
    return identity;
}

// The full path with its 8.3 parts expanded (as far as the folder exists)
// and no separator at its end.
std::string FullLongPath(const std::string& folder) {
    std::string full(MAX_PATH, '\0');
    DWORD length = GetFullPathNameA(folder.c_str(), MAX_PATH, full.data(), nullptr);
    if (length == 0 || length >= MAX_PATH) return folder;
    full.resize(length);
    std::string expanded(MAX_PATH, '\0');
    length = GetLongPathNameA(full.c_str(), expanded.data(), MAX_PATH);
    if (length != 0 && length < MAX_PATH) {
        expanded.resize(length);
        full = expanded;
    }
    while (!full.empty() && full.back() == '\\') full.pop_back();
    return full;
}

// By identity; when either cannot be opened or resolved, by their full long
// paths, ordinal and without regard to case as the file system looks names
// up (a linguistic comparison takes "Straße" for "Strasse").
bool IsSameFolder(const std::string& a, const std::string& b) {
    std::optional<FolderIdentity> left = IdentityOf(a), right = IdentityOf(b);
    if (left && right) return *left == *right;
    std::wstring leftPath = WideFromAnsi(FullLongPath(a)), rightPath = WideFromAnsi(FullLongPath(b));
    return CompareStringOrdinal(leftPath.data(), static_cast<int>(leftPath.size()), rightPath.data(),
                                static_cast<int>(rightPath.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

FolderNeeds FolderNeedsOf(SweepAction action) {
    switch (action) {
        case SweepAction::ConvertInPlace: return {.gameFolder = true};
        case SweepAction::ConvertAndMove:
        case SweepAction::MoveUnconverted: return {.gameFolder = true, .targetFolder = true};
        case SweepAction::DoNothing:
        case SweepAction::NoneChosen: break;
    }
    return {};
}

bool IsValidGameFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((folder + "\\" + kGameFileName).c_str(), &found));
    return search && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsValidTargetFolder(const std::string& folder) {
    return IsFolder(folder);
}

InvalidFolder FindInvalidFolder(SweepAction action, FolderNeeds checked, const std::string& gameFolder,
                                const std::string& targetFolder) {
    // A game folder whose game file fits leaves room for every shot name
    // too, so its check alone decides also when the outputs go there.
    if (checked.gameFolder && !IsValidGameFolder(gameFolder))
        return IsTooLong(gameFolder, std::strlen(kGameFileName)) ? InvalidFolder::GameFolderTooLong
                                                                 : InvalidFolder::GameFolder;
    if (!checked.targetFolder) return InvalidFolder::None;
    if (!IsValidTargetFolder(targetFolder) || !FitsWithinMaxPath(targetFolder, kLongestShotNameLength))
        return IsTooLong(targetFolder, kLongestShotNameLength) ? InvalidFolder::TargetFolderTooLong
                                                               : InvalidFolder::TargetFolder;
    if (action == SweepAction::MoveUnconverted) {
        if (IsSameFolder(targetFolder, gameFolder)) return InvalidFolder::TargetIsGameFolder;
        if (IsSameFolder(targetFolder, ScreenshotsFolderOf(gameFolder)))
            return InvalidFolder::TargetIsScreenshotsFolder;
    }
    return InvalidFolder::None;
}
