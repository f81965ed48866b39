#pragma once
// Common controls: the track bar and the status bar.

#include "vcl/Controls.h"

#include <string>
#include <vector>

class TTrackBar : public TWinControl {
public:
    // Every scroll action of the user, and a real change made from code.
    TNotifyEvent OnChange;
    // The control has received the keyboard focus.
    TNotifyEvent OnEnter;

    void Create(TWinControl& Parent, int Id, const TBounds& Bounds);

    void SetRange(int Min, int Max);
    // Ticks every Frequency positions (the scale drawn below the bar).
    void SetFrequency(int Frequency);
    void SetLineSize(int Size);
    void SetPageSize(int Size);

    int Position() const;
    // Clamps into the range; fires OnChange only when the position changes.
    void SetPosition(int Value);

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

private:
    int min_ = 0;
    int max_ = 10;
};

class TStatusBar : public TWinControl {
public:
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds);

    void AddPanel(int Width);
    std::string PanelText(int Index) const;
    void SetPanelText(int Index, const std::string& Text);

private:
    std::vector<int> panelEdges_;
};
