#pragma once
// TSpinEdit: an edit for an integer, with up and down arrows at its right.

#include "vcl/StdCtrls.h"

#include <string>

class TSpinEdit : public TEdit {
public:
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds);

    void SetMinValue(int Value) { minValue_ = Value; }
    void SetMaxValue(int Value) { maxValue_ = Value; }
    void SetIncrement(int Value) { increment_ = Value; }
    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }

    // The text as an integer, or the minimum when it is none; not clamped.
    int Value() const;
    // Clamps into the range and shows the number.
    void SetValue(int Value);

    HWND ArrowsHandle() const { return arrows_.Handle(); }

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    class TArrows : public TWindow {
    public:
        void Create(TSpinEdit& Owner);

    protected:
        LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

    private:
        TSpinEdit* owner_ = nullptr;
    };

    int Clamped(int Value) const;
    void Step(int Direction);
    bool AcceptsChar(char Key) const;

    TArrows arrows_;
    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
};
