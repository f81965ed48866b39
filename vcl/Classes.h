#pragma once
// The component basics every unit of the component layer shares: the root
// object, the event signatures and the message record of a form's handlers.

#include <windows.h>

#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

enum class TCloseAction { caNone, caHide };

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// Position and size relative to the parent's client area.
struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TMessageEvent = std::function<void(TMessage& Msg)>;
