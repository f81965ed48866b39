#pragma once
// The one window base: a C++ object bound to one HWND. Windows of a class of
// our own find their object through the pointer stored at WM_NCCREATE; the
// system's control classes are subclassed and find it through a property.
// Either way every message reaches HandleMessage, and whatever a handler
// throws goes to the error sink instead of unwinding through Win32.

#include "vcl/Classes.h"

#include <exception>
#include <functional>
#include <string>

class TWindow : public TObject {
public:
    TWindow() = default;
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    HWND Handle() const { return handle_; }

    std::string Text() const;
    void SetText(const std::string& Text);

    void DestroyHandle();

    // The object behind a window made by this layer, or null.
    static TWindow* FromHandle(HWND Window);

    // Receives what any window's handler throws, std::exception or not; the
    // application installs the one that shows it.
    using TErrorSink = std::function<void(std::exception_ptr Error)>;
    static void SetErrorSink(TErrorSink Sink);

protected:
    // A window of a class registered here on first use, its procedure ours.
    void CreateOwnWindow(const char* ClassName, UINT ClassStyle, HBRUSH Background, DWORD ExStyle,
                         const std::string& Text, DWORD Style, int X, int Y, int Width, int Height, HWND Parent,
                         HMENU MenuOrId);
    // A window of an existing class, subclassed so its messages come here first.
    void CreateSubclassedWindow(const char* ClassName, DWORD ExStyle, const std::string& Text, DWORD Style,
                                int X, int Y, int Width, int Height, HWND Parent, HMENU MenuOrId);

    virtual LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Asked of a top-level window about every message to it or to any window
    // inside it (the Receiver), before the receiver handles it: true drops
    // the message, so that a form can keep its handlers from running
    // wherever they hang.
    virtual bool DropsMessage(const TWindow& Receiver, UINT Msg) const;
    // What the window would do without us: DefWindowProc or the class's procedure.
    LRESULT DefaultHandler(UINT Msg, WPARAM WParam, LPARAM LParam);

private:
    static LRESULT CALLBACK OwnWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    static LRESULT CALLBACK SubclassProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT Dispatch(UINT Msg, WPARAM WParam, LPARAM LParam);
    void Detach();

    HWND handle_ = nullptr;
    WNDPROC classProc_ = nullptr;
};
