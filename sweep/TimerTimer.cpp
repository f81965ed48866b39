#include "base/ScopedWin.h"
#include "imaging/BitmapFile.h"
#include "sweep/FolderChecks.h"
#include "ui/FrmQuillmere.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr char kGameWindowClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";

constexpr char kConvertingTip[] = "Converting Screenshots";
constexpr char kMovingTip[] = "Moving Screenshots";
constexpr char kIdleTip[] = "Quillmere";

constexpr char kWarningCaption[] = "Warning";
constexpr UINT kWarningFlags = MB_OK | MB_ICONINFORMATION;
constexpr char kGameFolderMessage[] =
    "The UT System folder isn't valid anymore!\rPlease respecify a valid UT System directory!";
constexpr char kTargetFolderMessage[] =
    "The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To Screenshot directory!";
constexpr char kConversionMessage[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough Disk Space or "
    "that file isn't in use!";
constexpr char kMoveMessage[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for diskspace and see "
    "if file isn't in use!";

enum class SweepKind { Convert, Move };

struct SweepPlan {
    SweepKind kind;
    TEdit& outputFolder;
    const char* tip;
    const char* failureMessage;
};

// Every name is taken before the first is handled, in the order the search
// gives them: a moved shot<N>.bmp written back into the searched folder
// matches the pattern again, and a search still open would hand it to this
// same sweep, over and over.
std::vector<std::string> ScreenshotNames(const std::string& gameFolder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((gameFolder + "\\shot*.bmp").c_str(), &found));
    if (!search) return names;
    do {
        names.emplace_back(found.cFileName);
    } while (FindNextFileA(search.get(), &found));
    return names;
}

void ConvertScreenshots(TFrmQuillmere& Form, const std::string& gameFolder, const std::vector<std::string>& names,
                        const std::string& outputFolder) {
    std::optional<uint8_t> quality;
    ConversionBuffers buffers;  // for this sweep only: its first screenshot alone pays for fresh pages
    for (const std::string& name : names) {
        std::string source = gameFolder + "\\" + name;
        const Bitmap& screenshot = ReadBitmapFile(source, buffers);
        if (!quality) quality = static_cast<uint8_t>(100 - Form.TrackBarJpgCompression.Position());
        WriteJpegFile(screenshot, TFrmQuillmere::NextShotFileName(outputFolder, ".jpg"), *quality, buffers);
        // A source that cannot be deleted stays, and the next sweep takes it again.
        DeleteFileA(source.c_str());
    }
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
ScopedHandle OpenAgainstWriters(const std::string& path) {
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file) throw std::runtime_error("Cannot open file " + path);
    return file;
}

void MoveScreenshots(const std::string& gameFolder, const std::vector<std::string>& names,
                     const std::string& outputFolder) {
    for (const std::string& name : names) {
        std::string source = gameFolder + "\\" + name;
        ScopedHandle noWriters = OpenAgainstWriters(source);
        std::string output = TFrmQuillmere::NextShotFileName(outputFolder, ".bmp");
        if (!CopyFileA(source.c_str(), output.c_str(), FALSE)) throw std::runtime_error("Cannot copy " + source);
        FlushToDisk(output);
        DeleteFileA(source.c_str());
    }
}

// Whatever goes wrong inside a sweep, running out of memory included, ends
// here, after the search and the picture in hand have been released.
// Returns whether the sweep event goes on.
bool Sweep(TFrmQuillmere& Form, const SweepPlan& Plan) {
    try {
        std::string gameFolder = Form.EditUtSystemFolder.Text();
        std::vector<std::string> names = ScreenshotNames(gameFolder);
        if (names.empty()) return true;
        Form.ModifyTrayIcon(Form.ImgIconConverting, Plan.tip);
        if (Plan.kind == SweepKind::Convert)
            ConvertScreenshots(Form, gameFolder, names, Plan.outputFolder.Text());
        else
            MoveScreenshots(gameFolder, names, Plan.outputFolder.Text());
        Form.ModifyTrayIcon(Form.imgIconEnabled, kIdleTip);
        return true;
    } catch (...) {
        Form.ModifyTrayIcon(Form.imgIconEnabled, kIdleTip);
        // Cleared before the box: a tick in its modal loop then starts no
        // second sweep over the same files.
        Form.GameWasRunning = false;
        Application->MessageBox(Plan.failureMessage, kWarningCaption, kWarningFlags);
        return false;
    }
}

// The timer stays stopped until the window is closed with valid folders again.
void FolderFailed(TFrmQuillmere& Form, const char* Message) {
    Form.Timer.SetEnabled(false);
    Form.DeleteTrayIcon();
    Form.Show();
    Application->MessageBox(Message, kWarningCaption, kWarningFlags);
    Form.GameWasRunning = false;
}

}  // namespace

void TFrmQuillmere::TimerTimer(TObject*) {
    if (FindWindowA(kGameWindowClass, nullptr)) {
        GameWasRunning = true;
        return;
    }
    if (!GameWasRunning) return;

    if (RadButConvertSreenshots.Checked()) {
        if (!IsValidGameFolder(EditUtSystemFolder.Text())) return FolderFailed(*this, kGameFolderMessage);
        if (!Sweep(*this, {SweepKind::Convert, EditUtSystemFolder, kConvertingTip, kConversionMessage}))
            return;
    }
    if (RadButCopyConvertSreenshots.Checked()) {
        if (!IsValidGameFolder(EditUtSystemFolder.Text())) return FolderFailed(*this, kGameFolderMessage);
        if (!IsValidTargetFolder(EditCopyScreenshotsFolder.Text())) return FolderFailed(*this, kTargetFolderMessage);
        if (!Sweep(*this, {SweepKind::Convert, EditCopyScreenshotsFolder, kConvertingTip, kConversionMessage}))
            return;
    }
    if (RadButCopySreenshots.Checked()) {
        if (!IsValidGameFolder(EditUtSystemFolder.Text())) return FolderFailed(*this, kGameFolderMessage);
        if (!IsValidTargetFolder(EditCopyScreenshotsFolder.Text())) return FolderFailed(*this, kTargetFolderMessage);
        if (!Sweep(*this, {SweepKind::Move, EditCopyScreenshotsFolder, kMovingTip, kMoveMessage})) return;
    }
    GameWasRunning = false;
}
