#pragma once
// The form inside the test process: its thread's messages handled while a
// test waits, and its action chosen as the radio buttons choose it.

#include "sweep/SweepAction.h"
#include "tests/support/WaitLimit.h"
#include "ui/FrmQuillmere.h"
#include "vcl/Forms.h"

#include <windows.h>

#include <functional>

// Handles this thread's messages, the timer's real ticks among them, until
// done() holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kWaitLimitMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Application->ProcessMessages();
        Sleep(10);
    }
    return true;
}

// NoneChosen clears every button, as a settings file whose action keys all
// read false leaves them.
inline void ChooseAction(TFrmQuillmere& form, SweepAction action) {
    switch (action) {
        case SweepAction::ConvertInPlace: form.RadButConvertSreenshots.SetChecked(true); break;
        case SweepAction::ConvertAndMove: form.RadButCopyConvertSreenshots.SetChecked(true); break;
        case SweepAction::MoveUnconverted: form.RadButCopySreenshots.SetChecked(true); break;
        case SweepAction::DoNothing: form.RadButDisabled.SetChecked(true); break;
        case SweepAction::NoneChosen:
            for (TRadioButton* button : {&form.RadButConvertSreenshots, &form.RadButCopyConvertSreenshots,
                                         &form.RadButCopySreenshots, &form.RadButDisabled})
                button->SetChecked(false);
            break;
    }
}
