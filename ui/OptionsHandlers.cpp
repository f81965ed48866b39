#include "ui/BrowseForFolder.h"
#include "ui/FrmQuillmere.h"

void TFrmQuillmere::ButBrowseUtSystemFolderClick(TObject*) {
    auto [chosen, path] = BrowseForFolder(Handle(), "Select the Unreal tournament System Folder");
    if (chosen) EditUtSystemFolder.SetText(path);
}

void TFrmQuillmere::ButBrowseScreenshotsFolderLocationClick(TObject*) {
    auto [chosen, path] = BrowseForFolder(Handle(), "Select the folder to save screenshots");
    if (chosen) EditCopyScreenshotsFolder.SetText(path);
}

void TFrmQuillmere::TrackBarJpgCompressionChange(TObject*) {
    editJpgCompression.SetText(std::to_string(TrackBarJpgCompression.Position()));
}

// The compression is set with the mouse only: the bar never keeps the focus,
// so the arrow keys cannot move it.
void TFrmQuillmere::TrackBarJpgCompressionEnter(TObject*) {
    SetActiveControl(nullptr);
}
