#include "vcl/Menus.h"

#include "vcl/Forms.h"

#include <stdexcept>

void TMenuItem::Create(UINT Id, const std::string& Caption) {
    id_ = Id;
    caption_ = Caption;
}

void TPopupMenu::Create(TForm& Owner) {
    owner_ = &Owner;
    menu_.reset(CreatePopupMenu());
    if (!menu_) throw std::runtime_error("Cannot create a popup menu");
}

void TPopupMenu::Add(TMenuItem& Item) {
    AppendMenuA(menu_.get(), MF_STRING, Item.Id(), Item.Caption().c_str());
    // OnClick is read when the command comes, so it may be wired after Add.
    owner_->SetCommandHandler(Item.Id(), [&Item] {
        if (Item.OnClick) Item.OnClick(&Item);
    });
}

void TPopupMenu::Popup(int X, int Y) {
    // Without the owner in the foreground the menu would not close on a
    // click elsewhere; the posted message makes a second opening work.
    SetForegroundWindow(owner_->Handle());
    TrackPopupMenu(menu_.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, X, Y, 0, owner_->Handle(), nullptr);
    PostMessageA(owner_->Handle(), WM_NULL, 0, 0);
}
