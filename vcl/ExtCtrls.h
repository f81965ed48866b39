#pragma once
// Components that show nothing: an image that holds an icon for others to
// use, and a timer.

#include "vcl/Controls.h"
#include "base/ScopedWin.h"

class TImage : public TWinControl {
public:
    // Created hidden: the image is a holder of its picture.
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds);

    // Takes ownership of the icon.
    void SetIcon(ScopedIcon Icon);
    // Owned by the image and valid while it lives; callers never destroy it.
    HICON IconHandle();

private:
    ScopedIcon icon_;
};

class TForm;

// A timer on a hidden window of its own; ticks arrive as WM_TIMER with
// TTimer::kTimerId, also inside modal loops.
class TTimer : public TObject {
public:
    static constexpr UINT_PTR kTimerId = 1;

    TNotifyEvent OnTimer;

    TTimer();

    // Stopped before the owner's OnDestroy runs; the timer lives as long as
    // its owner's window, as a member of the form does.
    void SetOwner(TForm& Owner);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    UINT Interval() const { return interval_; }
    // A running timer starts counting the new interval at once.
    void SetInterval(UINT Value);

    HWND Handle() const { return window_.Handle(); }

private:
    class TTimerWindow : public TWindow {
    public:
        explicit TTimerWindow(TTimer& Owner) : owner_(Owner) {}
        void Create();

    protected:
        LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

    private:
        TTimer& owner_;
    };

    void Update();

    TTimerWindow window_;
    bool enabled_ = true;
    UINT interval_ = 1000;
};
