#include "vcl/Forms.h"

#include "base/AnsiText.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <stdexcept>

namespace {

constexpr char kUnknownErrorMessage[] = "An unknown error occurred";

// The messages that run a handler on whichever window of a form they reach:
// the close request, a menu command, control notifications, mouse moves and
// the focus. Colour notifications are not among them.
bool ReachesHandlers(UINT Msg) {
    switch (Msg) {
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEMOVE:
    case WM_SETFOCUS: return true;
    default: return false;
    }
}

}  // namespace

// Never deleted: the message loop and the forms are gone by the time the
// process ends, and the end of the process releases COM.
TApplication* Application = new TApplication;

void TForm::CreateFormWindow(const TFormStyle& Style) {
    font_.reset(CreateFontA(-Style.FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            Style.FontName));
    // A dialog frame: not resizable, no icon, and only the close button.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, Style.ClientWidth, Style.ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    CreateOwnWindow(Style.ClassName, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), exStyle, Style.Caption,
                    style, 0, 0, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr);
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    for (UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) DeleteMenu(systemMenu, command, MF_BYCOMMAND);
    UseProgramIcon();
}

// A form has no icon of its own: the taskbar and Alt+Tab show the program's,
// the executable's first icon group, which is also what the shell shows for
// the file. They ask for it with WM_GETICON; the frame draws the caption from
// the icons set with WM_SETICON and the class icons instead, which stay empty,
// so the dialog frame's caption has none (Wine draws even a class icon there).
void TForm::UseProgramIcon() {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    HICON largeIcon = nullptr;
    HICON smallIcon = nullptr;
    if (ExtractIconExA(exe, 0, &largeIcon, &smallIcon, 1) == 0) return;
    largeIcon_.reset(largeIcon);
    smallIcon_.reset(smallIcon);
}

void TForm::SetMessageHandler(UINT Msg, TMessageEvent Handler) {
    messageHandlers_[Msg] = std::move(Handler);
}

void TForm::SetCommandHandler(UINT Id, std::function<void()> Handler) {
    commandHandlers_[Id] = std::move(Handler);
}

void TForm::AddStopOnDestroy(std::function<void()> Stop) {
    stopsOnDestroy_.push_back(std::move(Stop));
}

void TForm::Show() {
    if (!shownBefore_) {
        shownBefore_ = true;
        RECT rect{};
        GetWindowRect(Handle(), &rect);
        int width = rect.right - rect.left;
        int height = rect.bottom - rect.top;
        SetWindowPos(Handle(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    BringWindowToTop(Handle());
}

void TForm::Hide() {
    ShowWindow(Handle(), SW_HIDE);
}

void TForm::SetActiveControl(TWinControl* Control) {
    ::SetFocus(Control ? Control->Handle() : Handle());
}

void TForm::DoCreate() {
    try {
        if (OnCreate) OnCreate(this);
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

LRESULT TForm::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    LRESULT result = 0;
    if (RunMessageHandler(Msg, WParam, LParam, result)) return result;
    if (ReflectNotification(Msg, WParam, LParam, result)) return result;
    switch (Msg) {
    case WM_ACTIVATE: return WmActivate(WParam, LParam);
    case WM_CLOSE: return WmClose();
    case WM_COMMAND: return WmCommand(Msg, WParam, LParam);
    case WM_DESTROY: return WmDestroy();
    case WM_GETFONT: return WmGetFont();
    case WM_GETICON: return WmGetIcon(WParam);
    case WM_MOUSEMOVE: return WmMouseMove(LParam);
    default: return DefaultHandler(Msg, WParam, LParam);
    }
}

// OnDestroy may open a box, whose loop still delivers a close request ("End
// task" posts one), late clicks and mouse moves, the focus coming back after
// the box, and application messages (a tray icon's callback) to the windows
// that are going away: from WM_DESTROY on none of them runs a handler, while
// the window still paints as before. An application message has a handler on
// the form's own window only; a control's messages may share its number
// (WM_USER + 1 is also SB_SETTEXTA).
bool TForm::DropsMessage(const TWindow& Receiver, UINT Msg) const {
    return destroying_ && (ReachesHandlers(Msg) || (&Receiver == this && messageHandlers_.count(Msg) != 0));
}

bool TForm::RunMessageHandler(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    auto handler = messageHandlers_.find(Msg);
    if (handler == messageHandlers_.end()) return false;
    TMessage message{Msg, WParam, LParam, 0};
    handler->second(message);
    Result = message.Result;
    return true;
}

// The focus goes back to the control that had it when the form was left; the
// first activation focuses the first control in the tab order.
LRESULT TForm::WmActivate(WPARAM WParam, LPARAM) {
    if (LOWORD(WParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        lastFocus_ = focus && IsChild(Handle(), focus) ? focus : nullptr;
        return 0;
    }
    if (!activatedBefore_) {
        activatedBefore_ = true;
        lastFocus_ = GetNextDlgTabItem(Handle(), nullptr, FALSE);
    }
    ::SetFocus(lastFocus_ && IsWindow(lastFocus_) && IsChild(Handle(), lastFocus_) ? lastFocus_ : Handle());
    return 0;
}

// The main form's close ends the application unless OnClose says caNone;
// another form is hidden.
LRESULT TForm::WmClose() {
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) return 0;
    if (Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
    return 0;
}

LRESULT TForm::WmCommand(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (LParam == 0 && HIWORD(WParam) == 0) {
        auto handler = commandHandlers_.find(LOWORD(WParam));
        if (handler != commandHandlers_.end()) {
            handler->second();
            return 0;
        }
    }
    return DefaultHandler(Msg, WParam, LParam);
}

// OnDestroy may open a message box, whose loop would still deliver ticks and
// tray callbacks to a window that is going away.
LRESULT TForm::WmDestroy() {
    destroying_ = true;
    for (const auto& stop : stopsOnDestroy_) stop();
    if (OnDestroy) OnDestroy(this);
    return 0;
}

LRESULT TForm::WmGetFont() {
    return reinterpret_cast<LRESULT>(font_.get());
}

// ICON_SMALL is the caption's icon, which a dialog frame has not; ICON_SMALL2
// is the small one the shell asks for.
LRESULT TForm::WmGetIcon(WPARAM Kind) {
    switch (Kind) {
    case ICON_BIG: return reinterpret_cast<LRESULT>(largeIcon_.get());
    case ICON_SMALL2: return reinterpret_cast<LRESULT>(smallIcon_.get());
    default: return 0;
    }
}

LRESULT TForm::WmMouseMove(LPARAM LParam) {
    MouseMoved(LParam);
    return 0;
}

// The hidden window that owns the message boxes and carries the title.
class TApplication::TApplicationWindow : public TWindow {
public:
    void Create(const std::string& Title) {
        CreateOwnWindow("TApplication", 0, nullptr, 0, Title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                        nullptr, nullptr);
    }

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override {
        if (Msg == WM_ENDSESSION) return WmEndSession(WParam, LParam);
        return DefaultHandler(Msg, WParam, LParam);
    }

private:
    // Logging off or shutting down: the process may end once this returns,
    // so the forms are destroyed (and their OnDestroy run) now. When they are
    // already being destroyed, a box of their OnDestroy is open and that
    // destruction finishes by itself.
    LRESULT WmEndSession(WPARAM SessionEnds, LPARAM) {
        if (!SessionEnds || Application->destroyingForms_) return 0;
        Application->terminated_ = true;
        Application->DestroyForms();
        ExitProcess(0);
    }
};

TApplication::TApplication() {
    TWindow::SetErrorSink([this](std::exception_ptr Error) { HandleException(Error); });
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    // The shell's folder picker needs COM on this thread.
    if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!window_) {
        window_ = std::make_unique<TApplicationWindow>();
        window_->Create(title_);
    }
    terminated_ = false;
}

void TApplication::SetTitle(const std::string& Title) {
    title_ = Title;
    if (window_) window_->SetText(Title);
}

std::string TApplication::Title() const {
    return title_;
}

HWND TApplication::Handle() const {
    return window_ ? window_->Handle() : nullptr;
}

void TApplication::AddForm(std::unique_ptr<TForm> Form) {
    TForm* form = Form.get();
    forms_.push_back(std::move(Form));
    if (!mainForm_) mainForm_ = form;
    form->DoCreate();
}

void TApplication::Run() {
    if (showMainForm_ && mainForm_) mainForm_->Show();
    MSG msg;
    while (!terminated_ && GetMessageA(&msg, nullptr, 0, 0) > 0) ProcessMessage(msg);
    terminated_ = true;
    // A quit request still queued belongs to this run.
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    DestroyForms();
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        ProcessMessage(msg);
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::ProcessMessage(MSG& Msg) {
    if (IsKeyMessage(Msg)) return;
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
}

// Tab and Shift+Tab move the focus through a form's tab stops, into group
// boxes too (WS_EX_CONTROLPARENT).
bool TApplication::IsKeyMessage(const MSG& Msg) {
    if (Msg.message != WM_KEYDOWN || Msg.wParam != VK_TAB) return false;
    HWND root = GetAncestor(Msg.hwnd, GA_ROOT);
    if (!dynamic_cast<TForm*>(TWindow::FromHandle(root))) return false;
    HWND focus = GetFocus();
    HWND next = GetNextDlgTabItem(root, focus == root ? nullptr : focus, GetKeyState(VK_SHIFT) < 0);
    if (next) SetFocus(next);
    return true;
}

void TApplication::DestroyForms() {
    if (destroyingForms_) return;
    destroyingForms_ = true;
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form) (*form)->DestroyHandle();
    forms_.clear();
    mainForm_ = nullptr;
    destroyingForms_ = false;
}

namespace {

struct TaskWindows {
    HWND except;
    std::vector<HWND> disabled;
};

// A form hidden now may be shown while the box is open (by a tray icon's
// callback), so the forms are disabled whether shown or not.
BOOL CALLBACK DisableTaskWindow(HWND Window, LPARAM Param) {
    auto* task = reinterpret_cast<TaskWindows*>(Param);
    bool shownOrForm = IsWindowVisible(Window) || dynamic_cast<TForm*>(TWindow::FromHandle(Window));
    if (Window != task->except && shownOrForm && IsWindowEnabled(Window)) {
        EnableWindow(Window, FALSE);
        task->disabled.push_back(Window);
    }
    return TRUE;
}

}  // namespace

int TApplication::MessageBox(const std::wstring& Text, const std::wstring& Caption, UINT Flags) {
    HWND active = GetActiveWindow();
    TaskWindows task{Handle(), {}};
    EnumThreadWindows(GetCurrentThreadId(), &DisableTaskWindow, reinterpret_cast<LPARAM>(&task));
    int answer = ::MessageBoxW(Handle(), Text.c_str(), Caption.c_str(), Flags);
    for (HWND window : task.disabled)
        if (IsWindow(window)) EnableWindow(window, TRUE);
    if (active && IsWindow(active)) SetActiveWindow(active);
    return answer;
}

void TApplication::ShowException(const std::exception& Error) {
    std::string text = Error.what();
    if (!text.empty() && text.back() != '.') text += '.';
    MessageBox(WideFromAnsi(text), WideFromAnsi(Title()), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(std::exception_ptr Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error(kUnknownErrorMessage));
    }
}
