/*
 * Supplies a form with a radio group, a second group box and a popup menu, plus a fixture that
 * creates and shows it for each test. The form's constructor builds the window first and then the
 * controls inside it. SetUp publishes the form through the TestForm global and the fixture's own
 * pointer, and TearDown ends the application run.
 */
#pragma once
// A small form of the component layer's own, for its tests.

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TTestForm : public TForm {
public:
    TGroupBox Group;
    TButton Button;
    TRadioButton First;
    TRadioButton Second;
    TRadioButton Third;
    // A group box holding controls whose events hang on the controls.
    TGroupBox Settings;
    TEdit Field;
    TTrackBar Slider;
    TPopupMenu Menu;
    TMenuItem Open;
    TMenuItem Quit;
    bool referenceSetAtCreate = false;

    TTestForm();

    using TForm::SetMessageHandler;
};

inline TTestForm* TestForm = nullptr;

inline TTestForm::TTestForm() {
    CreateFormWindow({"TTestForm", "Test form", 300, 200, "MS Sans Serif", 11});
    Group.Create(*this, 100, {10, 10, 200, 120}, " Group ");
    // The three radio buttons share Group as their parent, which sets them apart from the form's
    // other controls.
    First.Create(Group, 101, {8, 20, 150, 17}, "First");
    Second.Create(Group, 102, {8, 44, 150, 17}, "Second");
    Third.Create(Group, 103, {8, 68, 150, 17}, "Third");
    Button.Create(*this, 104, {220, 10, 70, 25}, "Button");
    Settings.Create(*this, 105, {10, 135, 280, 60}, " Settings ");
    Field.Create(Settings, 106, {8, 20, 100, 21}, "");
    Slider.Create(Settings, 107, {116, 16, 150, 30});
    Menu.Create(*this);
    Open.Create(201, "Open");
    Quit.Create(202, "Quit");
    Menu.Add(Open);
    Menu.Add(Quit);
    // Records whether the global already pointed at this form when OnCreate fired.
    OnCreate = [this](TObject*) { referenceSetAtCreate = TestForm == this; };
}

#include <gtest/gtest.h>

// A fresh application run with the test form as its shown main form.
class TestFormFixture : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        Application->SetTitle("Test title");
        Application->SetShowMainForm(false);
        Application->CreateForm(TestForm);
        form = TestForm;
        form->Show();
    }
    void TearDown() override {
        // Termination is requested before Run is entered, as nothing in the fixture could request
        // it afterwards.
        Application->Terminate();
        Application->Run();
    }

    TTestForm* form = nullptr;
};
