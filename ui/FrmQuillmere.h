#pragma once
// The options window: the program's only window, whose controls are the live
// configuration, and which owns the timer, the tray icon record and the tray
// menu. Each file of ui/ defines the member functions of one subsystem.

#include "sweep/SweepAction.h"
#include "sweep/SweepMessages.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "vcl/WEBLabel.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

// The tray icon's callback message.
constexpr UINT kTrayIconMessage = WM_USER + 1;
// The icon's tip from creation on, and again after each sweep.
constexpr char kTrayIconTip[] = "Quillmere";
// Registered with RegisterWindowMessage: the shell broadcasts it when it starts.
constexpr char kTaskbarCreatedMessage[] = "TaskbarCreated";

class TFrmQuillmere : public TForm {
public:
    TGroupBox GroupBox1;
    TRadioButton RadButCopySreenshots;
    TRadioButton RadButCopyConvertSreenshots;
    TRadioButton RadButConvertSreenshots;
    TRadioButton RadButDisabled;
    TGroupBox GroupBox2;
    TLabel lblUtSystemFolderLocation;
    TEdit EditUtSystemFolder;
    TButton ButBrowseUtSystemFolder;
    TSpinEdit SpinEditTimerInterVal;
    TLabel lblTimerInterval;
    TLabel lblScreenshotsfolder;
    TEdit EditCopyScreenshotsFolder;
    TButton ButBrowseScreenshotsFolderLocation;
    TGroupBox GroupBox3;
    TCheckBox ChkBoxStartupMinimized;
    TLabel lblInfo1;
    TLabel Label1;
    TLabel Label2;
    TWEBLabel WEBLabel1;
    TWEBLabel WEBLabel2;
    TImage imgIconEnabled;
    TImage ImgIconConverting;
    TImage ImgIconDisabled;
    TTimer Timer;
    TStatusBar StatusBar;
    TPopupMenu PopupMenu;
    TMenuItem Exit1;
    TMenuItem ShowOptions1;
    TMenuItem VisitVelbrook1;
    TLabel lblJpgCompression;
    TTrackBar TrackBarJpgCompression;
    TEdit editJpgCompression;
    TLabel lbl0percetn;
    TLabel lbl100percent;
    TLabel lbl50percent;

    NOTIFYICONDATAA TrayIconData{};
    bool FirstRun = false;
    bool GameWasRunning = false;
    // Set while a sweep runs (ui/GameWatch.cpp): the tray and the timer do
    // nothing then.
    bool Sweeping = false;
    // The screenshots that no game can change, named once while the program
    // runs (ui/GameWatch.cpp).
    NamedOnce ScreenshotsNamedOnce;

    // Builds the hidden window with its controls in their design state and
    // wires every event to its handler.
    TFrmQuillmere();

    // Lifecycle (ui/Lifecycle.cpp).
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Settings (ui/Settings.cpp).
    void FormDestroy(TObject* Sender);
    void LoadSettings();
    void SaveSettings();

    // Game watch (ui/GameWatch.cpp): the poll, and the sweep (sweep/Sweep.h)
    // of the options the controls hold.
    void TimerTimer(TObject* Sender);
    // Tests each action button on its own: after some settings files none
    // is checked.
    SweepAction ChosenAction();

    // Tray icon and menu (ui/TrayIcon.cpp, ui/TrayMenu.cpp).
    void TrayIconMessage(TMessage& Msg);
    void TaskbarCreated(TMessage& Msg);
    void ShowOptions1Click(TObject* Sender);
    void VisitVelbrook1Click(TObject* Sender);
    void Exit1Click(TObject* Sender);
    // The record as FormCreate fills it: this window's icon 1 and its callback,
    // the tip "Quillmere", no icon yet.
    void FillTrayIconData();
    // Shell_NotifyIconA with TrayIconData; the shell's answer is ignored.
    void AddTrayIcon(TImage& Picture);
    void ModifyTrayIcon(TImage& Picture, const std::string& Tip);
    void DeleteTrayIcon();

    // Options window (ui/OptionsHandlers.cpp, ui/Hints.cpp).
    void ButBrowseUtSystemFolderClick(TObject* Sender);
    void ButBrowseScreenshotsFolderLocationClick(TObject* Sender);
    void TrackBarJpgCompressionChange(TObject* Sender);
    void TrackBarJpgCompressionEnter(TObject* Sender);

    void EditUtSystemFolderMouseMove(TObject* Sender, int X, int Y);
    void ButBrowseUtSystemFolderMouseMove(TObject* Sender, int X, int Y);
    void SpinEditTimerInterValMouseMove(TObject* Sender, int X, int Y);
    void EditCopyScreenshotsFolderMouseMove(TObject* Sender, int X, int Y);
    void ButBrowseScreenshotsFolderLocationMouseMove(TObject* Sender, int X, int Y);
    void lbl0percetnMouseMove(TObject* Sender, int X, int Y);
    void lbl50percentMouseMove(TObject* Sender, int X, int Y);
    void lbl100percentMouseMove(TObject* Sender, int X, int Y);
    void editJpgCompressionMouseMove(TObject* Sender, int X, int Y);
    void ChkBoxStartupMinimizedMouseMove(TObject* Sender, int X, int Y);
    void RadButConvertSreenshotsMouseMove(TObject* Sender, int X, int Y);
    void RadButCopyConvertSreenshotsMouseMove(TObject* Sender, int X, int Y);
    void RadButCopySreenshotsMouseMove(TObject* Sender, int X, int Y);
    void RadButDisabledMouseMove(TObject* Sender, int X, int Y);
    void WEBLabel1MouseMove(TObject* Sender, int X, int Y);
    void WEBLabel2MouseMove(TObject* Sender, int X, int Y);

    void GroupBox1MouseMove(TObject* Sender, int X, int Y);
    void GroupBox2MouseMove(TObject* Sender, int X, int Y);
    void GroupBox3MouseMove(TObject* Sender, int X, int Y);
    void FormMouseMove(TObject* Sender, int X, int Y);

private:
    // The design state: the window and its controls, hidden, no handler live.
    void CreateControls();
    // Every event to its handler, one line each.
    void ConnectEvents();
};

extern TFrmQuillmere* FrmQuillmere;

