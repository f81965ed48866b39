/*
 * Builds the options window in two passes. The first creates the form, its three group boxes, the
 * controls inside them, the timer and the tray menu, with fixed positions and starting values. The
 * second binds the events to member functions defined in the other ui/ sources. Neither pass reads
 * settings or starts the timer: that happens in FormCreate, reached through OnCreate. The starting
 * values therefore hold only until LoadSettings writes over them.
 */
#include "ui/FrmQuillmere.h"

#include "ui/ControlIds.h"
#include "ui/MakerAddresses.h"
#include "ui/TrayPictures.h"

#include <functional>

// Starts null, and the constructor does not set it; the handlers bound below reach the form
// through this instead.
TFrmQuillmere* FrmQuillmere = nullptr;

namespace {

// The height is the sum of the layout: the status bar starts at 499 and is 18 high, which ends at
// 517.
constexpr int kClientWidth = 378;
constexpr int kClientHeight = 517;
// 8 * 96 / 72 is 10.67, rounded up to 11 pixels.
constexpr int kFontHeight = 11;  // 8 point at 96 dots per inch
constexpr int kHintPanelWidth = 300;
// In milliseconds. A start minimized to the tray polls at this rate until FormClose puts the spin
// edit's value in its place.
constexpr UINT kDesignTimerInterval = 500;

}  // namespace

// Events are wired once the design state stands, as a form's design data is
// loaded before its handlers are live.
TFrmQuillmere::TFrmQuillmere() {
    // The order matters: the track bar gets its position before editJpgCompression exists, so a
    // change handler already live could write to a control not yet created.
    CreateControls();
    ConnectEvents();
}

// Controls are created in their parent's tab order: Win32 tabs in z-order.
void TFrmQuillmere::CreateControls() {
    // Comes first, because the group boxes, the status bar and the menu take this form as their
    // parent.
    CreateFormWindow({"TFrmQuillmere", "Quillmere", kClientWidth, kClientHeight, "MS Sans Serif", kFontHeight});

    // Rectangles are left, top, width, height. GroupBox1 is created ahead of GroupBox2 although it
    // sits below it (280 against 0), so the tab order reaches the actions before the settings.
    GroupBox1.Create(*this, kIdGroupBox1, {0, 280, 377, 121}, " Action When Unreal Tournament Is Closed ");
    GroupBox2.Create(*this, kIdGroupBox2, {0, 0, 377, 273}, " Required Settings ");
    GroupBox3.Create(*this, kIdGroupBox3, {0, 408, 377, 89}, " Information ");
    StatusBar.Create(*this, kIdStatusBar, {0, 499, 378, 18});
    // This becomes panel 0, the one the hints are written to.
    StatusBar.AddPanel(kHintPanelWidth);

    RadButConvertSreenshots.Create(GroupBox1, kIdRadButConvertSreenshots, {8, 24, 305, 17},
                                   "Convert Screenshots to jpg ");
    RadButCopyConvertSreenshots.Create(GroupBox1, kIdRadButCopyConvertSreenshots, {8, 48, 305, 17},
                                       "Convert Screenshots to jpg and move to Screenshots Folder");
    RadButCopySreenshots.Create(GroupBox1, kIdRadButCopySreenshots, {8, 72, 297, 17},
                                "Move Screenshots unconverted to Screenshots Folder");
    RadButDisabled.Create(GroupBox1, kIdRadButDisabled, {8, 96, 305, 17}, "Disable Converting and Moving");
    // Holds only until LoadSettings sets all four buttons. With none of the action keys in the
    // file, the defaults there leave RadButDisabled checked instead.
    RadButConvertSreenshots.SetChecked(true);

    // Read-only, so the path changes only through the browse button or LoadSettings, not by
    // typing. Without a tab stop, the Tab key passes on to the button.
    EditUtSystemFolder.Create(GroupBox2, kIdEditUtSystemFolder, {8, 36, 321, 21}, "");
    EditUtSystemFolder.SetReadOnly(true);
    EditUtSystemFolder.SetTabStop(false);
    ButBrowseUtSystemFolder.Create(GroupBox2, kIdButBrowseUtSystemFolder, {336, 40, 25, 15}, "...");
    SpinEditTimerInterVal.Create(GroupBox2, kIdSpinEditTimerInterVal, {8, 88, 57, 22});
    // FormClose clamps the typed value to these two limits before it sets the timer, so the
    // minimum must stay at 1 or more: an interval of 0 would never tick. Four characters are just
    // enough for 9999.
    SpinEditTimerInterVal.SetMinValue(1);
    SpinEditTimerInterVal.SetMaxValue(9999);
    SpinEditTimerInterVal.SetIncrement(1);
    SpinEditTimerInterVal.SetMaxLength(4);
    // The same number LoadSettings falls back on when the file has no timer key; change both
    // together.
    SpinEditTimerInterVal.SetText("250");
    EditCopyScreenshotsFolder.Create(GroupBox2, kIdEditCopyScreenshotsFolder, {8, 140, 321, 21}, "");
    EditCopyScreenshotsFolder.SetReadOnly(true);
    EditCopyScreenshotsFolder.SetTabStop(false);
    ButBrowseScreenshotsFolderLocation.Create(GroupBox2, kIdButBrowseScreenshotsFolderLocation, {336, 144, 25, 17},
                                              "...");
    ChkBoxStartupMinimized.Create(GroupBox2, kIdChkBoxStartupMinimized, {8, 248, 225, 17},
                                  "Start up Program Minimized to System tray");
    TrackBarJpgCompression.Create(GroupBox2, kIdTrackBarJpgCompression, {8, 192, 273, 33});
    // The sweep takes 100 minus the position as the jpg quality: 0 gives 100, the starting 25
    // gives 75, and 100 gives 0. A wider range would push that subtraction below zero before its
    // cast to uint8_t.
    TrackBarJpgCompression.SetRange(0, 100);
    TrackBarJpgCompression.SetFrequency(5);
    TrackBarJpgCompression.SetLineSize(1);
    TrackBarJpgCompression.SetPageSize(1);
    TrackBarJpgCompression.SetPosition(25);
    // Shows the track bar's position as text, so it starts with the same 25.
    // TrackBarJpgCompressionChange keeps the two in step later, and FormCreate sets it again after
    // loading.
    editJpgCompression.Create(GroupBox2, kIdEditJpgCompression, {284, 194, 28, 17}, "25");
    editJpgCompression.SetReadOnly(true);
    editJpgCompression.SetTabStop(false);

    // Labels fit their caption in their own font, so a font that measures wider
    // than MS Sans Serif cuts nothing; the widths here are what the captions
    // measure in it. lbl0percetn and lbl50percent keep theirs.
    lblUtSystemFolderLocation.Create(GroupBox2, kIdLblUtSystemFolderLocation, {8, 20, 159, 13},
                                     "Unreal tournament System Folder:");
    lblTimerInterval.Create(GroupBox2, kIdLblTimerInterval, {8, 67, 233, 13},
                            "Unreal tournament Running Check Timer interval:");
    lblScreenshotsfolder.Create(GroupBox2, kIdLblScreenshotsfolder, {8, 123, 133, 13}, "Copy Screenshots to Folder:");
    lblJpgCompression.Create(GroupBox2, kIdLblJpgCompression, {8, 171, 127, 13}, "Compression of Jpg Image:");
    for (TLabel* heading : {&lblUtSystemFolderLocation, &lblTimerInterval, &lblScreenshotsfolder, &lblJpgCompression})
        heading->SetUnderlined();
    // Switched off ahead of Create, so that the captions do not replace the given widths of 107
    // and 73.
    lbl0percetn.SetAutoSize(false);
    lbl50percent.SetAutoSize(false);
    lbl0percetn.Create(GroupBox2, kIdLbl0percetn, {14, 226, 107, 13}, "0% Best Quality");
    lbl50percent.Create(GroupBox2, kIdLbl50percent, {120, 226, 73, 13}, "<--- 50% --->");
    lbl100percent.Create(GroupBox2, kIdLbl100percent, {196, 226, 92, 13}, "Worst Quality 100%");

    // The three images share one place and serve as icon sources for the tray: enabled while the
    // game is watched, converting during a sweep, disabled when the chosen action is to do
    // nothing.
    imgIconEnabled.Create(GroupBox2, kIdImgIconEnabled, {336, 192, 32, 32});
    imgIconEnabled.SetIcon(LoadTrayPicture(IDI_ICON_ENABLED));
    ImgIconConverting.Create(GroupBox2, kIdImgIconConverting, {336, 192, 32, 32});
    ImgIconConverting.SetIcon(LoadTrayPicture(IDI_ICON_CONVERTING));
    ImgIconDisabled.Create(GroupBox2, kIdImgIconDisabled, {336, 192, 32, 32});
    ImgIconDisabled.SetIcon(LoadTrayPicture(IDI_ICON_DISABLED));

    // The version is joined in by the compiler, so QUILLMERE_VERSION must be a string literal.
    Label2.Create(GroupBox3, kIdLabel2, {8, 24, 289, 13},
                  "Quillmere " QUILLMERE_VERSION " by Velbrook, for Unreal Tournament players.");
    lblInfo1.Create(GroupBox3, kIdLblInfo1, {8, 48, 22, 13}, "Mail:");
    // The label shows the bare address, while its target carries the mailto: scheme. WEBLabel2
    // needs no such split, as its address already includes one.
    WEBLabel1.Create(GroupBox3, kIdWEBLabel1, {40, 48, 135, 13}, kMakerMailAddress,
                     std::string("mailto:") + kMakerMailAddress);
    Label1.Create(GroupBox3, kIdLabel1, {8, 64, 16, 13}, "Url:");
    WEBLabel2.Create(GroupBox3, kIdWEBLabel2, {40, 64, 141, 13}, kMakerWebAddress, kMakerWebAddress);

    // Stays off until FormCreate starts minimized or FormClose accepts the folders.
    Timer.SetOwner(*this);
    Timer.SetEnabled(false);
    Timer.SetInterval(kDesignTimerInterval);

    PopupMenu.Create(*this);
    ShowOptions1.Create(kIdShowOptions1, "Show Options");
    VisitVelbrook1.Create(kIdVisitVelbrook1, "Visit Velbrook");
    Exit1.Create(kIdExit1, "Exit");
    // The order of this list is the order of the menu.
    for (TMenuItem* item : {&ShowOptions1, &VisitVelbrook1, &Exit1}) PopupMenu.Add(*item);
}

// Each binding keeps a plain pointer to this form, so the form must stay at its address and
// outlive the controls' events. The arguments, such as Sender, are supplied when the event is
// raised.
void TFrmQuillmere::ConnectEvents() {
    OnCreate = std::bind_front(&TFrmQuillmere::FormCreate, this);
    // Closing does not end the program by itself: FormClose sets the action to caNone, then hides
    // the window or asks about the folders.
    OnClose = std::bind_front(&TFrmQuillmere::FormClose, this);
    OnDestroy = std::bind_front(&TFrmQuillmere::FormDestroy, this);
    OnMouseMove = std::bind_front(&TFrmQuillmere::FormMouseMove, this);
    SetMessageHandler(kTrayIconMessage, std::bind_front(&TFrmQuillmere::TrayIconMessage, this));
    // This message has no fixed number. Windows hands out the same one to each program that
    // registers the same string, so it has to be looked up at run time, unlike kTrayIconMessage.
    SetMessageHandler(RegisterWindowMessageA(kTaskbarCreatedMessage), std::bind_front(&TFrmQuillmere::TaskbarCreated, this));
    Timer.OnTimer = std::bind_front(&TFrmQuillmere::TimerTimer, this);
    ShowOptions1.OnClick = std::bind_front(&TFrmQuillmere::ShowOptions1Click, this);
    VisitVelbrook1.OnClick = std::bind_front(&TFrmQuillmere::VisitVelbrook1Click, this);
    Exit1.OnClick = std::bind_front(&TFrmQuillmere::Exit1Click, this);

    ButBrowseUtSystemFolder.OnClick = std::bind_front(&TFrmQuillmere::ButBrowseUtSystemFolderClick, this);
    ButBrowseScreenshotsFolderLocation.OnClick = std::bind_front(&TFrmQuillmere::ButBrowseScreenshotsFolderLocationClick, this);
    TrackBarJpgCompression.OnChange = std::bind_front(&TFrmQuillmere::TrackBarJpgCompressionChange, this);
    // Gives the focus away as soon as the bar receives it.
    TrackBarJpgCompression.OnEnter = std::bind_front(&TFrmQuillmere::TrackBarJpgCompressionEnter, this);

    EditUtSystemFolder.OnMouseMove = std::bind_front(&TFrmQuillmere::EditUtSystemFolderMouseMove, this);
    ButBrowseUtSystemFolder.OnMouseMove = std::bind_front(&TFrmQuillmere::ButBrowseUtSystemFolderMouseMove, this);
    SpinEditTimerInterVal.OnMouseMove = std::bind_front(&TFrmQuillmere::SpinEditTimerInterValMouseMove, this);
    EditCopyScreenshotsFolder.OnMouseMove = std::bind_front(&TFrmQuillmere::EditCopyScreenshotsFolderMouseMove, this);
    ButBrowseScreenshotsFolderLocation.OnMouseMove = std::bind_front(&TFrmQuillmere::ButBrowseScreenshotsFolderLocationMouseMove, this);
    lbl0percetn.OnMouseMove = std::bind_front(&TFrmQuillmere::lbl0percetnMouseMove, this);
    lbl50percent.OnMouseMove = std::bind_front(&TFrmQuillmere::lbl50percentMouseMove, this);
    lbl100percent.OnMouseMove = std::bind_front(&TFrmQuillmere::lbl100percentMouseMove, this);
    editJpgCompression.OnMouseMove = std::bind_front(&TFrmQuillmere::editJpgCompressionMouseMove, this);
    ChkBoxStartupMinimized.OnMouseMove = std::bind_front(&TFrmQuillmere::ChkBoxStartupMinimizedMouseMove, this);
    RadButConvertSreenshots.OnMouseMove = std::bind_front(&TFrmQuillmere::RadButConvertSreenshotsMouseMove, this);
    RadButCopyConvertSreenshots.OnMouseMove = std::bind_front(&TFrmQuillmere::RadButCopyConvertSreenshotsMouseMove, this);
    RadButCopySreenshots.OnMouseMove = std::bind_front(&TFrmQuillmere::RadButCopySreenshotsMouseMove, this);
    RadButDisabled.OnMouseMove = std::bind_front(&TFrmQuillmere::RadButDisabledMouseMove, this);
    WEBLabel1.OnMouseMove = std::bind_front(&TFrmQuillmere::WEBLabel1MouseMove, this);
    WEBLabel2.OnMouseMove = std::bind_front(&TFrmQuillmere::WEBLabel2MouseMove, this);
    // The backgrounds are bound too, so that a hint goes away when the pointer leaves its control.
    GroupBox1.OnMouseMove = std::bind_front(&TFrmQuillmere::GroupBox1MouseMove, this);
    GroupBox2.OnMouseMove = std::bind_front(&TFrmQuillmere::GroupBox2MouseMove, this);
    GroupBox3.OnMouseMove = std::bind_front(&TFrmQuillmere::GroupBox3MouseMove, this);
}
