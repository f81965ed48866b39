/*
 * Drives the form's controls through setters and window messages, then checks the state they
 * settle in. The radio tests read all three buttons at once, so a change to a neighbour shows up
 * too. Posted messages take effect only once ProcessMessages pumps the queue. The popup tests let
 * a timer press keys, because the menu runs a modal loop while the test itself is waiting in
 * Popup.
 */
#include "tests/vcl/TestForm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using RadioGroupTest = TestFormFixture;

std::vector<bool> Checks(TTestForm& form) {
    return {form.First.Checked(), form.Second.Checked(), form.Third.Checked()};
}

std::vector<bool> TabStops(TTestForm& form) {
    return {form.First.TabStop(), form.Second.TabStop(), form.Third.TabStop()};
}

TEST_F(RadioGroupTest, SelectingOneDeselectsTheOthersAndOnlyItIsATabStop) {
    form->First.SetChecked(true);
    form->Third.SetChecked(true);
    EXPECT_EQ(Checks(*form), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(TabStops(*form), (std::vector<bool>{false, false, true}));
}

TEST_F(RadioGroupTest, DeselectingFromCodeLeavesTheOthersAlone) {
    form->Second.SetChecked(true);
    // First is already clear here, so this call must not disturb Second's selection.
    form->First.SetChecked(false);
    EXPECT_EQ(Checks(*form), (std::vector<bool>{false, true, false}));
    form->Second.SetChecked(false);
    EXPECT_EQ(Checks(*form), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(TabStops(*form), (std::vector<bool>{false, false, false}));
}

TEST_F(RadioGroupTest, AClickSelectsAndNeverDeselects) {
    form->First.SetChecked(true);
    // SendMessage returns only after the click is handled, so no pumping is needed before the
    // check.
    SendMessageA(form->Second.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(Checks(*form), (std::vector<bool>{false, true, false}));
    SendMessageA(form->Second.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(Checks(*form), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(TabStops(*form), (std::vector<bool>{false, true, false}));
}

TEST_F(RadioGroupTest, ArrowKeysSelectTheNextButtonAndWrap) {
    form->Third.SetChecked(true);
    form->Third.SetFocus();
    PostMessageA(form->Third.Handle(), WM_KEYDOWN, VK_DOWN, 0);
    Application->ProcessMessages();
    // Down from the last button wraps to the first; Up then wraps back to the last.
    EXPECT_EQ(Checks(*form), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(form->First.Focused());
    PostMessageA(form->First.Handle(), WM_KEYDOWN, VK_UP, 0);
    Application->ProcessMessages();
    EXPECT_EQ(Checks(*form), (std::vector<bool>{false, false, true}));
}

using PopupMenuTest = TestFormFixture;

TEST_F(PopupMenuTest, ACommandWithAnItemsIdRunsItsOnClick) {
    std::vector<std::string> clicked;
    form->Open.OnClick = [&](TObject*) { clicked.push_back("Open"); };
    form->Quit.OnClick = [&](TObject*) { clicked.push_back("Quit"); };
    // The commands are posted in the reverse of menu order, so the expected list proves that each
    // id reaches its own item.
    PostMessageA(form->Handle(), WM_COMMAND, 202, 0);
    PostMessageA(form->Handle(), WM_COMMAND, 201, 0);
    Application->ProcessMessages();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Quit", "Open"}));
}

struct MenuDriver {
    std::vector<UINT> keys;
    RECT menuRect{};
};

// A timer callback has no parameter for user data, so the running test passes its MenuDriver
// through this pointer.
MenuDriver* driver = nullptr;

// Runs inside the menu's modal loop: notes where the menu opened, then
// presses the keys.
void CALLBACK DriveMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    // Timers repeat until killed; killing it first makes the keys go out once.
    KillTimer(nullptr, timer);
    HWND menu = FindWindowA("#32768", nullptr);
    // If no menu is found the rectangle stays zero, and the test's position checks fail against
    // 200 and 150.
    if (menu) GetWindowRect(menu, &driver->menuRect);
    for (UINT key : driver->keys) PostMessageA(GetFocus() ? GetFocus() : menu, WM_KEYDOWN, key, 0);
}

struct MenuCase {
    std::vector<UINT> keys;
    std::vector<std::string> clicked;
};

class PopupMenuKeysTest : public TestFormFixture, public testing::WithParamInterface<MenuCase> {};

TEST_P(PopupMenuKeysTest, OpensAtThePointAndClosesOnAChoiceOrEscape) {
    std::vector<std::string> clicked;
    form->Open.OnClick = [&](TObject*) { clicked.push_back("Open"); };
    form->Quit.OnClick = [&](TObject*) { clicked.push_back("Quit"); };
    MenuDriver menuDriver{GetParam().keys};
    driver = &menuDriver;
    // Must be set before Popup, whose modal loop dispatches the callback.
    SetTimer(nullptr, 0, 50, &DriveMenu);
    form->Menu.Popup(200, 150);
    Application->ProcessMessages();

    EXPECT_EQ(menuDriver.menuRect.left, 200);
    EXPECT_EQ(menuDriver.menuRect.top, 150);
    EXPECT_EQ(clicked, GetParam().clicked);
    // A menu window may still exist while hidden, so visibility decides whether the menu counts as
    // closed.
    EXPECT_EQ(FindWindowA("#32768", nullptr) && IsWindowVisible(FindWindowA("#32768", nullptr)), false);
}

// Escape must run no handler. The first Down highlights Open and the second Quit, which Return
// chooses.
INSTANTIATE_TEST_SUITE_P(Keys, PopupMenuKeysTest,
                         testing::Values(MenuCase{{VK_ESCAPE}, {}},
                                         MenuCase{{VK_DOWN, VK_DOWN, VK_RETURN}, {"Quit"}}));

}  // namespace
