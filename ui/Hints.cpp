/*
 * Shows a short description of the control under the pointer in the status bar, and clears it over
 * the bare background. The handlers are bound in ConnectEvents, ignore the sender and the
 * coordinates, and differ only in the text they pass to ShowHint. No state is kept here: the
 * panel's own text is the record of what is showing.
 */
#include "ui/FrmQuillmere.h"

// Mouse moves come fast: the panel is written only when its text changes.

namespace {

// Shared by the three scale labels and the number field, so moving among them leaves the panel
// untouched.
constexpr char kCompressionHint[] = "Compression of jpg image, 0% best quality, 100% worst quality";

// Panel 0 must exist, which holds because CreateControls adds it before any handler is bound.
// Crossing a group's background writes "" once; the next moves compare equal and stop there.
void ShowHint(TStatusBar& Bar, const std::string& Hint) {
    if (Bar.PanelText(0) != Hint) Bar.SetPanelText(0, Hint);
}

}  // namespace

void TFrmQuillmere::EditUtSystemFolderMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Unreal Tournament System Folder");
}

void TFrmQuillmere::ButBrowseUtSystemFolderMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Select the Unreal Tournament System Folder");
}

void TFrmQuillmere::SpinEditTimerInterValMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Specifies the interval to check if ut is running");
}

void TFrmQuillmere::EditCopyScreenshotsFolderMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Copy Screenshots to Folder");
}

void TFrmQuillmere::ButBrowseScreenshotsFolderLocationMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Select the Copy Screenshots to Folder");
}

void TFrmQuillmere::lbl0percetnMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, kCompressionHint);
}

void TFrmQuillmere::lbl50percentMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, kCompressionHint);
}

void TFrmQuillmere::lbl100percentMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, kCompressionHint);
}

void TFrmQuillmere::editJpgCompressionMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, kCompressionHint);
}

// The box takes effect at the next start, when FormCreate reads it.
void TFrmQuillmere::ChkBoxStartupMinimizedMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Make the program start up minimized to the system tray");
}

void TFrmQuillmere::RadButConvertSreenshotsMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Convert shotxxxx.bmp to shotx.jpg");
}

void TFrmQuillmere::RadButCopyConvertSreenshotsMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Convert shotxxxx.bmp to shotx.jpg and move to the screenshots folder");
}

void TFrmQuillmere::RadButCopySreenshotsMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Move shotxxxx.bmp as shotx.bmp to the screenshots folder");
}

void TFrmQuillmere::RadButDisabledMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Don't convert or move screenshots");
}

void TFrmQuillmere::WEBLabel1MouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Mail your comments or questions!");
}

void TFrmQuillmere::WEBLabel2MouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "Visit the Velbrook Website!");
}

// Without this, the last control's hint would stay while the pointer rests on the group's
// background.
void TFrmQuillmere::GroupBox1MouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "");
}

void TFrmQuillmere::GroupBox2MouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "");
}

void TFrmQuillmere::GroupBox3MouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "");
}

// Covers the strips between the groups, such as the 7 pixels from the end of GroupBox2 at 273 to
// the top of GroupBox1 at 280.
void TFrmQuillmere::FormMouseMove(TObject*, int, int) {
    ShowHint(StatusBar, "");
}
