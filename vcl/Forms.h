#pragma once
// TForm, the top-level window of a program, and TApplication, the one
// application object with its hidden window, message loop and message boxes.

#include "vcl/Controls.h"
#include "base/ScopedWin.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TForm : public TWinControl {
public:
    TNotifyEvent OnCreate;
    // Runs while the window and its controls still exist.
    TNotifyEvent OnDestroy;
    // WM_CLOSE: Action starts as caHide; caNone leaves everything as it is.
    TCloseEvent OnClose;

    // Visible and in front; centred on the screen the first time.
    void Show();
    void Hide();

    // Moves the keyboard focus to the control, or with null to the form
    // itself (activating it if needed), so that no control has it.
    void SetActiveControl(TWinControl* Control);

    // A menu command (WM_COMMAND from a menu) with this id runs the handler:
    // how a popup menu's items reach their OnClick.
    void SetCommandHandler(UINT Id, std::function<void()> Handler);
    // Runs before OnDestroy, however the form comes to be destroyed: how a
    // timer of the form stops, so that no tick reaches a form being destroyed.
    void AddStopOnDestroy(std::function<void()> Stop);

protected:
    struct TFormStyle {
        const char* ClassName;
        std::string Caption;
        int ClientWidth;
        int ClientHeight;
        const char* FontName;
        int FontHeight;  // pixels, as LOGFONT's negative cell height
    };

    // Creates the hidden window: a fixed dialog frame with only the close
    // button, the button-face colour and the given font.
    void CreateFormWindow(const TFormStyle& Style);
    // The derived form's own handler for an application message.
    void SetMessageHandler(UINT Msg, TMessageEvent Handler);

    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    bool DropsMessage(const TWindow& Receiver, UINT Msg) const override;

private:
    friend class TApplication;

    void UseProgramIcon();
    void DoCreate();
    LRESULT WmClose();
    LRESULT WmActivate(WPARAM WParam, LPARAM LParam);
    LRESULT WmCommand(UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT WmDestroy();
    LRESULT WmGetFont();
    LRESULT WmGetIcon(WPARAM Kind);
    LRESULT WmMouseMove(LPARAM LParam);
    bool RunMessageHandler(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);

    ScopedFont font_;
    ScopedIcon largeIcon_;
    ScopedIcon smallIcon_;
    std::map<UINT, TMessageEvent> messageHandlers_;
    std::map<UINT, std::function<void()>> commandHandlers_;
    std::vector<std::function<void()>> stopsOnDestroy_;
    // From WM_DESTROY on, no message reaches a handler of the form, whichever
    // of its windows it goes to.
    bool destroying_ = false;
    HWND lastFocus_ = nullptr;
    bool shownBefore_ = false;
    bool activatedBefore_ = false;
};

class TApplication {
public:
    TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Loads the common controls and COM, and makes the application window.
    void Initialize();
    void SetTitle(const std::string& Title);
    std::string Title() const;
    void SetShowMainForm(bool Value) { showMainForm_ = Value; }

    // The first form created becomes the main form. Reference is set before
    // the form's OnCreate runs, so OnCreate may use it.
    template <class TFormT>
    void CreateForm(TFormT*& Reference) {
        auto form = std::make_unique<TFormT>();
        Reference = form.get();
        AddForm(std::move(form));
    }

    TForm* MainForm() const { return mainForm_; }
    HWND Handle() const;

    // Shows the main form unless told not to, runs the message loop until
    // Terminate, then destroys every form (running their OnDestroy).
    void Run();
    // Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Owned by the application's window and modal to all of the program's
    // windows: they are disabled while the box is open. Wide, so that a text
    // may name a file whose name lies outside the code page.
    int MessageBox(const std::wstring& Text, const std::wstring& Caption, UINT Flags);
    // Stop icon and OK, the title as caption, the message with a full stop.
    void ShowException(const std::exception& Error);
    // ShowException for any error caught; one that is not a std::exception
    // gets a message of its own.
    void HandleException(std::exception_ptr Error);

private:
    class TApplicationWindow;

    void AddForm(std::unique_ptr<TForm> Form);
    void ProcessMessage(MSG& Msg);
    bool IsKeyMessage(const MSG& Msg);
    // Once only: a log-off that arrives while a box of an OnDestroy is open
    // finds the forms already being destroyed.
    void DestroyForms();

    std::unique_ptr<TApplicationWindow> window_;
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool showMainForm_ = true;
    bool terminated_ = false;
    bool destroyingForms_ = false;
    bool comInitialized_ = false;
};

extern TApplication* Application;
