#pragma once
// A popup menu with plain items; a chosen item reaches its owner form as
// WM_COMMAND with the item's id, for which each item has registered its
// OnClick with the form.

#include "vcl/Classes.h"
#include "base/ScopedWin.h"

#include <string>

class TForm;

class TMenuItem : public TObject {
public:
    TNotifyEvent OnClick;

    void Create(UINT Id, const std::string& Caption);
    UINT Id() const { return id_; }
    const std::string& Caption() const { return caption_; }

private:
    UINT id_ = 0;
    std::string caption_;
};

class TPopupMenu : public TObject {
public:
    void Create(TForm& Owner);
    void Add(TMenuItem& Item);

    // Opens with its top-left corner at the screen point; items can be chosen
    // with either mouse button.
    void Popup(int X, int Y);

    HMENU Handle() const { return menu_.get(); }

private:
    TForm* owner_ = nullptr;
    ScopedMenu menu_;
};
