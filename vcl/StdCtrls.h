#pragma once
// The standard controls: group box, label, edit, push button, check box and
// radio button.

#include "vcl/Controls.h"
#include "base/ScopedWin.h"

#include <string>

class TGroupBox : public TWinControl {
public:
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption);

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
};

// An auto-sized label (the default) takes the extent of its caption in its
// own font, whenever the caption or the font changes; a fixed one keeps the
// bounds it was created with.
class TLabel : public TWinControl {
public:
    // Set before Create for a fixed label.
    void SetAutoSize(bool Value) { autoSize_ = Value; }

    void Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption);
    // Switches to an underlined copy of the label's font, owned by the label.
    void SetUnderlined();

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
    void FitToCaption();

    ScopedFont font_;
    bool autoSize_ = true;
};

class TEdit : public TWinControl {
public:
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Text);

    void SetReadOnly(bool Value);
    void SetMaxLength(int Length);

protected:
    bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;
};

class TButton : public TWinControl {
public:
    TNotifyEvent OnClick;

    void Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption);

protected:
    bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;
};

class TCheckBox : public TWinControl {
public:
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption);

    bool Checked() const;
    void SetChecked(bool Value);
};

// Radio buttons with the same parent form one group.
class TRadioButton : public TWinControl {
public:
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption);

    bool Checked() const;
    // true selects this button and deselects the rest of its group; false
    // deselects this button alone, so a group may end up with none selected.
    // Only a selected button is a tab stop.
    void SetChecked(bool Value);

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;
};
