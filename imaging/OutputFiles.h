#pragma once
// The rules every output file of the program follows, whoever writes it (the
// JPEG writer here, the sweep's copies and renames): no output replaces a
// file, and one that failed part-way never stays under its name.

#include "base/ScopedWin.h"

#include <string>
#include <utility>

// The error of a create or rename that would replace a file. Creating a file
// where a folder of that name is fails with ERROR_ALREADY_EXISTS.
inline bool IsNameTakenError(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Deletes an output of the program's own, which may be read-only: a copy
// takes its source's read-only attribute, which refuses deletion.
inline void DeleteOutputFile(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
}

// An output file being written, by its path: unless Keep() is called, it is
// deleted when the owner goes (its handle closed first, since an unshared
// open file cannot be deleted), so that an output that failed part-way never
// stays under its name.
class ScopedNewFile {
public:
    explicit ScopedNewFile(std::string path, ScopedHandle handle = ScopedHandle())
        : path_(std::move(path)), handle_(std::move(handle)) {}
    ~ScopedNewFile() {
        if (kept_) return;
        handle_.reset();
        DeleteOutputFile(path_);
    }
    ScopedNewFile(const ScopedNewFile&) = delete;
    ScopedNewFile& operator=(const ScopedNewFile&) = delete;

    HANDLE handle() const { return handle_.get(); }
    const std::string& path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    ScopedHandle handle_;
    bool kept_ = false;
};
