#pragma once
// The options window in its design state, shown, for driving with real
// window messages. It is built without the application's CreateForm, so no
// creation handler runs and nothing is loaded or saved.

#include "ui/FrmQuillmere.h"

#include <gtest/gtest.h>

#include <memory>

class OptionsWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        form = std::make_unique<TFrmQuillmere>();
    }
    void TearDown() override { form.reset(); }

    void ShowForm() {
        form->Show();
        Application->ProcessMessages();
    }

    std::unique_ptr<TFrmQuillmere> form;
};
