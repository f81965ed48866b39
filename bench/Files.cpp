#include "bench/Files.h"

#include "base/ScopedWin.h"

#include <stdexcept>

WorkFolder::WorkFolder() {
    char temp[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
    path_ = std::string(temp, length) + "QuillmereBench" + std::to_string(GetCurrentProcessId());
    DeleteTree(path_);
    if (!CreateDirectoryA(path_.c_str(), nullptr)) throw std::runtime_error("cannot create " + path_);
}

WorkFolder::~WorkFolder() { DeleteTree(path_); }

std::string WorkFolder::MakeFolder(const std::string& name) const {
    std::string folder = path_ + "\\" + name;
    DeleteTree(folder);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) throw std::runtime_error("cannot create " + folder);
    return folder;
}

namespace {

ScopedHandle CreateAndWrite(const std::string& path, const std::string& bytes) {
    ScopedHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    if (!bytes.empty() &&
        (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size())) {
        throw std::runtime_error("cannot write " + path);
    }
    return file;
}

}  // namespace

void WriteFileBytes(const std::string& path, const std::string& bytes) { CreateAndWrite(path, bytes); }

void WriteFileToDisk(const std::string& path, const std::string& bytes) {
    ScopedHandle file = CreateAndWrite(path, bytes);
    if (!FlushFileBuffers(file.get())) throw std::runtime_error("cannot flush " + path);
}

std::string ReadFileBytes(const std::string& path) {
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) throw std::runtime_error("cannot open " + path);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) throw std::runtime_error("cannot read " + path);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void DeleteFileOrThrow(const std::string& path) {
    if (!DeleteFileA(path.c_str())) throw std::runtime_error("cannot delete " + path);
}

void DeleteTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    {
        ScopedFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
        if (search) {
            do {
                std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                std::string path = folder + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    DeleteTree(path);
                } else {
                    DeleteFileA(path.c_str());
                }
            } while (FindNextFileA(search.get(), &found));
        }
    }
    RemoveDirectoryA(folder.c_str());
}

void CreateEmptyShots(const std::string& folder, uint32_t first, uint32_t last) {
    for (uint32_t number = first; number <= last; ++number) WriteFileBytes(ShotPath(folder, number, ".jpg"), {});
}

std::string ShotPath(const std::string& folder, uint32_t number, const std::string& extension) {
    return folder + "\\shot" + std::to_string(number) + extension;
}
