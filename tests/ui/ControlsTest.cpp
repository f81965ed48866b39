/*
 * Works the controls of the options window with simulated clicks, drags and keys, then reads the
 * result back through the form's own objects. The form is built anew and shown for each test, so
 * design values, such as track bar position 25 and the first radio button checked, are expected
 * without being set. The spin edit runs from a table of user steps, while the track bar, the tab
 * order and the radio buttons have tests of their own. Expected values often pair a control's
 * state with the text it shows, because the two can differ.
 */
#include "tests/ui/FormFixture.h"
#include "tests/ui/Input.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

class ShownFormTest : public OptionsWindowFixture {
protected:
    void SetUp() override {
        // The base set-up must come first: it creates the form that ShowForm then shows.
        OptionsWindowFixture::SetUp();
        ShowForm();
    }
};

// One step done to the spin edit by the user.
struct SpinStep {
    enum Kind { Type, Leave, UpKey, DownKey, UpArrow, DownArrow } kind;
    // Read for Type alone, so the table can give any other step by its kind.
    const char* text = "";
};

// Start is put in from code, then the steps run in order; text and value are what must hold after
// the last one. They are separate since reading a value need not rewrite the text: "12.5" stays on
// show while the value is 1.
struct SpinCase {
    const char* name;
    const char* start;
    std::vector<SpinStep> steps;
    const char* text;
    int value;
};

class SpinEditTest : public ShownFormTest, public testing::WithParamInterface<SpinCase> {
protected:
    void Do(const SpinStep& step) {
        TSpinEdit& spin = form->SpinEditTimerInterVal;
        RECT arrows{};
        // A client rectangle starts at 0,0, so right and bottom serve below as width and height.
        GetClientRect(spin.ArrowsHandle(), &arrows);
        switch (step.kind) {
        case SpinStep::Type:
            spin.SetFocus();
            // Selects the whole text, so the first character replaces it instead of joining the
            // old number. It also lets a lone backspace empty the edit.
            SendMessageA(spin.Handle(), EM_SETSEL, 0, -1);
            TypeText(spin.Handle(), step.text);
            break;
        case SpinStep::Leave:
            // The edit must hold the focus before it can lose it; a case with Leave as its only
            // step has not focused it yet.
            spin.SetFocus();
            form->ButBrowseUtSystemFolder.SetFocus();
            break;
        case SpinStep::UpKey:
        case SpinStep::DownKey:
            spin.SetFocus();
            PressKey(step.kind == SpinStep::UpKey ? VK_UP : VK_DOWN);
            break;
        case SpinStep::UpArrow:
            // A quarter of the height is the middle of the upper arrow, three quarters that of the
            // lower: with a height of 20, the clicks land at 5 and 15.
            ClickAt(ScreenPoint(spin.ArrowsHandle(), arrows.right / 2, arrows.bottom / 4));
            break;
        case SpinStep::DownArrow:
            ClickAt(ScreenPoint(spin.ArrowsHandle(), arrows.right / 2, arrows.bottom * 3 / 4));
            break;
        }
    }
};

TEST_P(SpinEditTest, EditsAsTheUserExpects) {
    // Set from code, the text escapes the limits of typing: "12345" goes in whole, though a user
    // gets no more than four characters in.
    form->SpinEditTimerInterVal.SetText(GetParam().start);
    for (const SpinStep& step : GetParam().steps) Do(step);
    EXPECT_EQ(form->SpinEditTimerInterVal.Text(), GetParam().text);
    EXPECT_EQ(form->SpinEditTimerInterVal.Value(), GetParam().value);
}

using S = SpinStep;

// The cases fix a range of 1 to 9999, applied on leaving or stepping but not on reading. On
// leaving, only text that reads as a whole number is corrected: "-5" becomes "1", while "12.5" and
// the empty text stay and merely read as 1. A step starts from the value read, so "1.5" counts as
// 1 and the up key gives 2. Hexadecimal is read too: 0x1F4 is 256 + 240 + 4 = 500. The last
// argument makes each case's name part of its test's name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinEditTest,
    testing::Values(SpinCase{"ZeroBecomesOneOnLeaving", "250", {{S::Type, "0"}, {S::Leave}}, "1", 1},
                    SpinCase{"DecimalStaysAndReadsAsOne", "250", {{S::Type, "12.5"}, {S::Leave}}, "12.5", 1},
                    SpinCase{"EmptyStaysAndReadsAsOne", "250", {{S::Type, "\b"}, {S::Leave}}, "", 1},
                    SpinCase{"NegativeBecomesOneOnLeaving", "250", {{S::Type, "-5"}, {S::Leave}}, "1", 1},
                    SpinCase{"AboveRangeBecomes9999OnLeaving", "12345", {{S::Leave}}, "9999", 9999},
                    SpinCase{"ReadingDoesNotClamp", "12345", {}, "12345", 12345},
                    SpinCase{"ReadingTakesHexadecimal", "0x1F4", {}, "0x1F4", 500},
                    SpinCase{"PlusSignIsKept", "250", {{S::Type, "+7"}, {S::Leave}}, "+7", 7},
                    SpinCase{"AtMostFourCharacters", "250", {{S::Type, "123456"}}, "1234", 1234},
                    SpinCase{"LettersAndBlanksAreRefused", "250", {{S::Type, "1a 2"}}, "12", 12},
                    SpinCase{"UpKeyAddsOne", "250", {{S::UpKey}}, "251", 251},
                    SpinCase{"DownKeySubtractsOne", "250", {{S::DownKey}}, "249", 249},
                    SpinCase{"UpKeyFromNonIntegerStartsAtOne", "1.5", {{S::UpKey}}, "2", 2},
                    SpinCase{"UpArrowAddsOne", "250", {{S::UpArrow}}, "251", 251},
                    SpinCase{"DownArrowSubtractsOne", "250", {{S::DownArrow}}, "249", 249},
                    SpinCase{"UpArrowAt9999Stays", "9999", {{S::UpArrow}}, "9999", 9999},
                    SpinCase{"DownArrowAt1Stays", "1", {{S::DownArrow}}, "1", 1},
                    SpinCase{"UpKeyAbove9999Clamps", "12345", {{S::UpKey}}, "9999", 9999}),
    [](const testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.name); });

// Unlike SetText, SetValue clamps at once: 0 and -5 show "1", 10000 shows "9999". The text is
// collected after each call, so one comparison covers the whole sequence.
TEST_F(ShownFormTest, SpinEditSetterClampsAndShowsTheNumber) {
    TSpinEdit& spin = form->SpinEditTimerInterVal;
    std::vector<std::string> shown;
    for (int value : {0, -5, 10000, 42, 9999, 1}) {
        spin.SetValue(value);
        shown.push_back(spin.Text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "9999", "42", "9999", "1"}));
}

class TrackBarTest : public ShownFormTest {
protected:
    TTrackBar& bar() { return form->TrackBarJpgCompression; }
    // Asks the control for its thumb in client coordinates. The answer holds only until the thumb
    // moves, so tests ask again after each move.
    RECT Thumb() {
        RECT thumb{};
        SendMessageA(bar().Handle(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        return thumb;
    }
    POINT ThumbCentre() {
        RECT thumb = Thumb();
        return ScreenPoint(bar().Handle(), (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    }
    std::string Shown() { return form->editJpgCompression.Text(); }
};

TEST_F(TrackBarTest, DraggingToEitherEndShowsItsNumber) {
    RECT client{};
    GetClientRect(bar().Handle(), &client);
    POINT centre = ThumbCentre();
    // The drag ends 40 pixels past the window's edge, so the position has to stop at the end of
    // the scale.
    DragFromTo(centre, ScreenPoint(bar().Handle(), client.right + 40, client.bottom / 2));
    EXPECT_EQ(bar().Position(), 100);
    EXPECT_EQ(Shown(), "100");
    // The thumb now sits at the right end, so its centre is looked up again; the old point would
    // miss it.
    DragFromTo(ThumbCentre(), ScreenPoint(bar().Handle(), -40, client.bottom / 2));
    EXPECT_EQ(bar().Position(), 0);
    EXPECT_EQ(Shown(), "0");
}

// A click on the channel moves by one page, and the page size is 1, so the position goes from 25
// to 26 however far from the thumb the click lands.
TEST_F(TrackBarTest, AClickBesideTheThumbStepsByOne) {
    RECT thumb = Thumb();
    ClickAt(ScreenPoint(bar().Handle(), thumb.right + 30, (thumb.top + thumb.bottom) / 2));
    EXPECT_EQ(bar().Position(), 26);
    EXPECT_EQ(Shown(), "26");
    ClickAt(ScreenPoint(bar().Handle(), Thumb().left - 30, (thumb.top + thumb.bottom) / 2));
    EXPECT_EQ(Shown(), "25");
}

TEST_F(TrackBarTest, DesignScale) {
    EXPECT_EQ(SendMessageA(bar().Handle(), TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageA(bar().Handle(), TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessageA(bar().Handle(), TBM_GETNUMTICS, 0, 0), 21);  // every 5, ends included
    EXPECT_EQ(SendMessageA(bar().Handle(), TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(bar().Handle(), TBM_GETPAGESIZE, 0, 0), 1);
    LONG style = GetWindowLongA(bar().Handle(), GWL_STYLE);
    // TBS_VERT is in the mask but not in the expected value, so it must be clear: the bar is
    // horizontal.
    EXPECT_EQ(style & (TBS_VERT | TBS_BOTTOM | TBS_AUTOTICKS), TBS_BOTTOM | TBS_AUTOTICKS);
    EXPECT_EQ(bar().Position(), 25);
    EXPECT_EQ(Shown(), "25");
}

TEST_F(TrackBarTest, SettingFromCodeClampsAndReportsOnlyRealChanges) {
    std::vector<std::string> shown;
    for (int value : {25, 150, 100, -5, 60}) {
        // A marker that survives shows that the bar reported no change. Setting 25 at the start
        // and 100 after the clamped 150 keep it; the other values replace it with the new number.
        form->editJpgCompression.SetText("unchanged");
        bar().SetPosition(value);
        shown.push_back(std::to_string(bar().Position()) + "/" + Shown());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"25/unchanged", "100/100", "100/unchanged", "0/0", "60/60"}));
}

TEST_F(TrackBarTest, TabbingOntoItLeavesTheFocusWithTheWindowAndKeysDoNothing) {
    // This check box is the stop just before the track bar, so a single Tab reaches the bar.
    form->ChkBoxStartupMinimized.SetFocus();
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), form->Handle());
    for (UINT key : {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT}) PressKey(key);
    EXPECT_EQ(bar().Position(), 25);
    EXPECT_EQ(Shown(), "25");
}

TEST_F(TrackBarTest, AClickDoesNotLeaveTheFocusOnIt) {
    // Puts the focus elsewhere first, so finding it on the form afterwards is the work of the
    // click.
    form->ButBrowseUtSystemFolder.SetFocus();
    ClickAt(ThumbCentre());
    EXPECT_EQ(GetFocus(), form->Handle());
    // With a line size of 1, a bar that had kept the focus would move to 26 here.
    PressKey(VK_RIGHT);
    EXPECT_EQ(bar().Position(), 25);
}

TEST_F(ShownFormTest, TabVisitsTheTabStopsInOrder) {
    form->RadButConvertSreenshots.SetFocus();
    std::vector<HWND> visited;
    // Six tabs make one full round, back to the start. The group's other radio buttons are passed
    // over, as only the checked one is a tab stop.
    for (int i = 0; i < 6; ++i) {
        PressKey(VK_TAB);
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, (std::vector<HWND>{form->ButBrowseUtSystemFolder.Handle(), form->SpinEditTimerInterVal.Handle(),
                                          form->ButBrowseScreenshotsFolderLocation.Handle(),
                                          form->ChkBoxStartupMinimized.Handle(),
                                          form->Handle(),  // the track bar hands the focus back
                                          form->RadButConvertSreenshots.Handle()}));
}

class RadioGroupTest : public ShownFormTest {
protected:
    // Checks and TabStops follow this order, so the expected vectors depend on it: the third entry
    // is RadButCopySreenshots.
    std::vector<TRadioButton*> Buttons() {
        return {&form->RadButConvertSreenshots, &form->RadButCopyConvertSreenshots, &form->RadButCopySreenshots,
                &form->RadButDisabled};
    }
    std::vector<bool> Checks() {
        std::vector<bool> checks;
        for (TRadioButton* button : Buttons()) checks.push_back(button->Checked());
        return checks;
    }
    std::vector<bool> TabStops() {
        std::vector<bool> stops;
        for (TRadioButton* button : Buttons()) stops.push_back(button->TabStop());
        return stops;
    }
};

TEST_F(RadioGroupTest, DesignSelectsConvertInPlace) {
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(TabStops(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(RadioGroupTest, ClicksSelectOneAndNeverDeselect) {
    ClickAt(CentreOf(form->RadButCopySreenshots.Handle()));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(TabStops(), (std::vector<bool>{false, false, true, false}));
    // A second click on the checked button must leave it checked, not toggle it.
    ClickAt(CentreOf(form->RadButCopySreenshots.Handle()));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true, false}));
    ClickAt(CentreOf(form->RadButDisabled.Handle()));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, true}));
}

// Clearing buttons from code selects no other in their place, so the group can end with none
// checked. Clearing one that is already clear leaves the checked one alone.
TEST_F(RadioGroupTest, SettingsCanLeaveNoneSelected) {
    for (bool value : {false, false, false, false})
        for (TRadioButton* button : Buttons()) button->SetChecked(value);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, false}));
    form->RadButCopyConvertSreenshots.SetChecked(true);
    form->RadButDisabled.SetChecked(false);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false, false}));
}

}  // namespace
