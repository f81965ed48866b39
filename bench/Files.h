#pragma once
// The bench's files: a work folder of its own under the temporary folder,
// removed with everything in it at the end.

#include <cstdint>
#include <string>

class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::string& Path() const { return path_; }
    // A new, empty folder inside the work folder.
    std::string MakeFolder(const std::string& name) const;

private:
    std::string path_;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
// Written and flushed, as a file that has been on the disk for a while.
void WriteFileToDisk(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
void DeleteFileOrThrow(const std::string& path);
// Removes the folder and everything in it; what cannot be removed stays.
void DeleteTree(const std::string& folder);

// Empty files shot<first>.jpg to shot<last>.jpg: the names are all a folder
// scan looks at.
void CreateEmptyShots(const std::string& folder, uint32_t first, uint32_t last);
std::string ShotPath(const std::string& folder, uint32_t number, const std::string& extension);
