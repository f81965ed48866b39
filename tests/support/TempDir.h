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
    // For a name that may lie outside the code page.
    std::wstring file(const std::wstring& name) const;

    // Writes bytes to name inside the folder, replacing what was there.
    void write(const std::string& name, const std::string& bytes) const;
    std::string subfolder(const std::string& name) const;

private:
    std::string path_;
};

// Each by a path of the code page or by a wide one, whose names may lie
// outside it.
std::string ReadWholeFile(const std::string& path);
std::string ReadWholeFile(const std::wstring& path);
bool FileExists(const std::string& path);
bool FileExists(const std::wstring& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
void WriteWholeFile(const std::wstring& path, const std::string& bytes);
// The names in the folder that match the pattern, files and folders alike,
// sorted: the search gives them in directory order. In the code page, a
// character outside it is '?'.
std::vector<std::string> SortedNames(const std::string& folder, const std::string& pattern = "*");
std::vector<std::wstring> SortedNames(const std::wstring& folder, const std::wstring& pattern = L"*");
// Removes the folder with everything in it, read-only and hidden entries too,
// whatever their names.
void RemoveTree(const std::string& path);
// A folder below base whose path is exactly length characters, made of
// nested folders of at most 100 characters each.
std::string FolderOfLength(const TempDir& base, size_t length);
