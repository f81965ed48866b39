#include "sweep/Leftovers.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "imaging/PictureFiles.h"
#include "imaging/FileCompleteness.h"
#include "imaging/OutputFiles.h"
#include "sweep/ShotNames.h"
#include "sweep/SweepFiles.h"

#include <algorithm>
#include <array>

namespace {

// A leftover, read where its checks ask: none of them needs the whole file in
// memory.
class FileReader final : public RandomAccessSource {
public:
    explicit FileReader(const std::string& path)
        : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
        LARGE_INTEGER size;
        opened_ = file_ && GetFileSizeEx(file_.get(), &size);
        if (opened_) size_ = static_cast<uint64_t>(size.QuadPart);
    }
    bool opened() const { return opened_; }
    uint64_t Size() const override { return size_; }

    bool ReadAt(uint64_t offset, uint8_t* out, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        DWORD got = 0;
        return SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN) &&
               ReadFile(file_.get(), out, static_cast<DWORD>(count), &got, nullptr) && got == count;
    }

private:
    ScopedHandle file_;
    bool opened_ = false;
    uint64_t size_ = 0;
};

// A power cut before a file reached the disk can leave it at its full
// length, its end never written: whole sectors of zeros up to the end. A JPEG
// or PNG so cut lacks its end marker and is not complete; a bitmap has no end
// marker, and zeros at its end may as well be black pixels (the last row
// stored is the top one). Such a leftover may be cut short or the only copy of
// a screenshot, so it stays as it is. An end that cannot be read counts too.
bool EndMayBeUnwritten(RandomAccessSource& file) {
    constexpr uint64_t kSectorSize = 512;
    const uint64_t size = file.Size();
    const auto count = static_cast<size_t>(size % kSectorSize != 0 ? size % kSectorSize : std::min(size, kSectorSize));
    std::array<uint8_t, kSectorSize> lastSector;
    if (!file.ReadAt(size - count, lastSector.data(), count)) return true;
    return std::all_of(lastSector.begin(), lastSector.begin() + count, [](uint8_t byte) { return byte == 0; });
}

struct LeftoverCheck {
    bool stays = true;                // held or refused, or not to be told cut from whole: for a later sweep
    const char* extension = nullptr;  // of a complete output, by its signature; none: it goes
};

// An empty leftover, one cut short or a stranger has no extension.
LeftoverCheck CheckLeftover(const std::string& path) {
    FileReader file(path);
    if (!file.opened()) return {};
    const char* extension = nullptr;
    if (IsCompleteJpeg(file)) {
        extension = kJpegExtension;
    } else if (IsCompleteBitmap(file)) {
        extension = kBitmapExtension;
    } else if (IsCompletePng(file)) {
        extension = kPngExtension;
    }
    if (extension && EndMayBeUnwritten(file)) return {};
    return {false, extension};
}

}  // namespace

// A killed copy's temporary may be the only copy of its screenshot: on a
// drive without a journal a rename is not ordered on the disk against the
// source's delete, so a power cut can keep the temporary and lose the
// source. One that is complete is published like any output (if its source
// is still there, that is the one duplicate a kill may leave); only one cut
// short goes, and one that may be either stays as it is. A 0-byte one cannot
// tell and goes: what it stood for is empty. Its name does not say whose it
// was, so it is given no times: the rename keeps its own, which are its
// screenshot's unless the kill came before they were set.
void RecoverLeftovers(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::vector<std::string> leftovers;
        ForEachFound(folder + "\\" + TemporaryPattern(), [&](const WIN32_FIND_DATAA& entry) {
            bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            if (!isFolder && IsTemporaryName(entry.cFileName)) leftovers.push_back(entry.cFileName);
        });
        ShotNumbering numbering;
        for (const std::string& name : leftovers) {
            std::string path = folder + "\\" + name;
            LeftoverCheck check = CheckLeftover(path);
            if (check.stays) continue;
            if (!check.extension) {
                DeleteOutputFile(path);
                continue;
            }
            // One that another program lets be read but not renamed (a sync
            // client, a scanner) is left for a later sweep, like one held
            // against reading.
            TryRenameToNextShotName(WideFromAnsi(path), folder, check.extension, numbering);
        }
    }
}
