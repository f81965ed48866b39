/*
 * Ties each TWindow object to one system window and routes the window's messages to the object's
 * virtual HandleMessage. Windows of the program's own classes find their object through the user
 * data, subclassed controls through a window property. Both paths meet in Dispatch, which first
 * lets the top-level window drop the message and catches what a handler throws. DefaultHandler
 * passes a message on to the control's previous procedure or to DefWindowProcA. Detach undoes the
 * tie, on WM_NCDESTROY or in the destructor, whichever comes first.
 */
#include "vcl/Window.h"

#include <set>
#include <stdexcept>

namespace {

// Marks windows whose object is reached through the subclass property.
constexpr char kObjectProperty[] = "VclObject";

void RegisterOnce(const char* ClassName, UINT ClassStyle, HBRUSH Background, WNDPROC Proc) {
    static std::set<std::string> registered;
    // The name alone decides: a later call with another style, background or procedure keeps the
    // class as first registered.
    if (registered.count(ClassName)) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = ClassStyle;
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = Background;
    wc.lpszClassName = ClassName;
    if (!RegisterClassExA(&wc)) throw std::runtime_error(std::string("Cannot register window class ") + ClassName);
    registered.insert(ClassName);
}

// A function's static: the application installs the sink while the
// program's statics are still being built.
TWindow::TErrorSink& ErrorSink() {
    static TWindow::TErrorSink sink;
    return sink;
}

}  // namespace

TWindow::~TWindow() {
    // The derived object is gone: nothing may reach it while the window dies.
    HWND window = handle_;
    // Clears handle_, hence the copy above; DestroyWindow's messages then go to the system's
    // procedures only.
    Detach();
    if (window) DestroyWindow(window);
}

std::string TWindow::Text() const {
    // The length leaves out the terminating null: "abc" gives 3, needs a buffer of 4, and is cut
    // back to the 3 characters copied.
    int length = GetWindowTextLengthA(handle_);
    std::string text(length + 1, '\0');
    text.resize(GetWindowTextA(handle_, text.data(), length + 1));
    return text;
}

void TWindow::SetText(const std::string& Text) {
    SetWindowTextA(handle_, Text.c_str());
}

void TWindow::DestroyHandle() {
    // While the window is destroyed its messages still reach the object; WM_NCDESTROY then clears
    // handle_, so a second call does nothing.
    if (handle_) DestroyWindow(handle_);
}

TWindow* TWindow::FromHandle(HWND Window) {
    return Window ? static_cast<TWindow*>(GetPropA(Window, kObjectProperty)) : nullptr;
}

void TWindow::SetErrorSink(TErrorSink Sink) {
    ErrorSink() = std::move(Sink);
}

void TWindow::CreateOwnWindow(const char* ClassName, UINT ClassStyle, HBRUSH Background, DWORD ExStyle,
                              const std::string& Text, DWORD Style, int X, int Y, int Width, int Height,
                              HWND Parent, HMENU MenuOrId) {
    RegisterOnce(ClassName, ClassStyle, Background, &TWindow::OwnWindowProc);
    // The object travels as the creation parameter, and OwnWindowProc sets handle_ from it, so
    // handlers already run for messages sent during creation.
    if (!CreateWindowExA(ExStyle, ClassName, Text.c_str(), Style, X, Y, Width, Height, Parent, MenuOrId,
                         GetModuleHandleA(nullptr), this))
        throw std::runtime_error(std::string("Cannot create a window of class ") + ClassName);
}

void TWindow::CreateSubclassedWindow(const char* ClassName, DWORD ExStyle, const std::string& Text, DWORD Style,
                                     int X, int Y, int Width, int Height, HWND Parent, HMENU MenuOrId) {
    // Messages sent during creation go to the class's own procedure; the object sees only what
    // comes after the subclassing below.
    HWND window = CreateWindowExA(ExStyle, ClassName, Text.c_str(), Style, X, Y, Width, Height, Parent, MenuOrId,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) throw std::runtime_error(std::string("Cannot create a control of class ") + ClassName);
    handle_ = window;
    // Set before the procedure is swapped, because SubclassProc finds the object through this
    // property.
    SetPropA(window, kObjectProperty, this);
    classProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWindow::SubclassProc)));
}

LRESULT TWindow::HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    return DefaultHandler(Msg, WParam, LParam);
}

bool TWindow::DropsMessage(const TWindow&, UINT) const {
    return false;
}

LRESULT TWindow::DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (classProc_) return CallWindowProcA(classProc_, handle_, Msg, WParam, LParam);
    return DefWindowProcA(handle_, Msg, WParam, LParam);
}

LRESULT CALLBACK TWindow::OwnWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_NCCREATE) {
        auto* self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTA*>(LParam)->lpCreateParams);
        self->handle_ = Window;
        SetWindowLongPtrA(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetPropA(Window, kObjectProperty, self);
    }
    auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, or after Detach have no
    // object to go to.
    if (!self) return DefWindowProcA(Window, Msg, WParam, LParam);
    return self->Dispatch(Msg, WParam, LParam);
}

LRESULT CALLBACK TWindow::SubclassProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* self = static_cast<TWindow*>(GetPropA(Window, kObjectProperty));
    if (!self) return DefWindowProcA(Window, Msg, WParam, LParam);
    return self->Dispatch(Msg, WParam, LParam);
}

LRESULT TWindow::Dispatch(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The last message a window gets. The default handling must run before Detach, which clears
    // the handle_ and classProc_ it uses. HandleMessage never sees this message.
    if (Msg == WM_NCDESTROY) {
        LRESULT result = DefaultHandler(Msg, WParam, LParam);
        Detach();
        return result;
    }
    // A control passes on what reaches it (a group box the notifications of
    // the controls inside it), so the window it goes to does not tell whose
    // handler would run: its top-level window decides for all of them.
    if (TWindow* top = FromHandle(GetAncestor(handle_, GA_ROOT)); top && top->DropsMessage(*this, Msg))
        return 0;
    // Nothing thrown may unwind through the system's frames.
    try {
        return HandleMessage(Msg, WParam, LParam);
    } catch (...) {
        // With no sink installed the error is dropped; either way the message ends with result 0.
        if (ErrorSink()) ErrorSink()(std::current_exception());
        return 0;
    }
}

void TWindow::Detach() {
    if (!handle_) return;
    if (classProc_) {
        // The class's procedure goes back before the property is removed, so the control keeps its
        // own behaviour for any message still to come.
        SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
        classProc_ = nullptr;
    } else {
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    }
    RemovePropA(handle_, kObjectProperty);
    handle_ = nullptr;
}
