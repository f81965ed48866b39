#pragma once

#include <string>
#include <vector>

// A fresh folder under the temporary folder, removed with everything in it
// when the object goes away. Read-only and hidden entries are removed too.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

    // Writes bytes to name inside the folder, replacing what was there.
    void write(const std::string& name, const std::string& bytes) const;
    std::string subfolder(const std::string& name) const;

private:
    std::string path_;
};

std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
// Removes the folder with everything in it, read-only and hidden entries too.
void RemoveTree(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// The names in the folder that match the pattern, files and folders alike,
// sorted: the search gives them in directory order.
std::vector<std::string> SortedNames(const std::string& folder, const std::string& pattern = "*");
// A folder below base whose path is exactly length characters, made of
// nested folders of at most 100 characters each.
std::string FolderOfLength(const TempDir& base, size_t length);
