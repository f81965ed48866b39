#pragma once
// TWEBLabel: a label showing an address as blue underlined text with the hand
// cursor; a left click released over it opens the address through the shell.

#include "vcl/StdCtrls.h"

#include <string>

class TWEBLabel : public TLabel {
public:
    void Create(TWinControl& Parent, int Id, const TBounds& Bounds, const std::string& Caption,
                const std::string& Url);

protected:
    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    bool HandleNotification(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) override;

private:
    void Open();

    std::string url_;
    bool pressed_ = false;
};
