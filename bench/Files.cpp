/*
 * Writes, deletes and names the bench's files, turning a failure of the Windows calls made here
 * into an exception that names the path.
 */
#include "bench/Files.h"

#include "base/ScopedWin.h"

#include <stdexcept>

void WriteFileToDisk(const std::string& path, const std::string& bytes) {
    ScopedHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    // For empty bytes the file that CREATE_ALWAYS made or emptied is already right. A write that
    // comes up short counts as a failure too.
    if (!bytes.empty() &&
        (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size())) {
        throw std::runtime_error("cannot write " + path);
    }
    if (!FlushFileBuffers(file.get())) throw std::runtime_error("cannot flush " + path);
}

void DeleteFileOrThrow(const std::string& path) {
    if (!DeleteFileA(path.c_str())) throw std::runtime_error("cannot delete " + path);
}

void CreateEmptyShots(const std::string& folder, uint32_t first, uint32_t last) {
    // Both ends are included: 3 to 5 makes three files, and a first above last makes none.
    for (uint32_t number = first; number <= last; ++number) WriteWholeFile(ShotPath(folder, number, ".jpg"), {});
}

std::string ShotPath(const std::string& folder, uint32_t number, const std::string& extension) {
    return folder + "\\shot" + std::to_string(number) + extension;
}
