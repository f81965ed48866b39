// The driver against DriverTarget, a small tray program of ours that behaves
// like Quillmere from the outside.

#include "tests/support/Driver.h"
#include "tests/support/MessageBoxCheck.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace driver;

// Each test starts the target as a separate process, finds its form by process id and window
// class, and then calls the driver functions to read controls, answer message boxes and work the
// tray icon and its menu. The values expected are fixed in the tests and have to agree with what
// the target shows. Because the two processes run side by side, most steps wait for a state before
// the next one acts on it. The tray is shared between tests, so TearDown ends the target and
// requires an icon count of zero before the next test begins.
constexpr char kFormClass[] = "DriverTargetForm";
constexpr int kIdEdit = 101, kIdCheck = 102, kIdRadioA = 103, kIdRadioB = 104, kIdTrack = 105;

class DriverTest : public testing::Test {
protected:
    // Searching by process id keeps a window of the same class in another process from being
    // taken. ADD_FAILURE records the failure without leaving the function, so null still reaches
    // the caller, and each test has to assert on it before using the form.
    HWND StartTarget(const std::string& arguments = {}) {
        target_.Start(arguments);
        HWND form = WaitForTopLevelWindow(target_.process().id(), kFormClass);
        if (!form) ADD_FAILURE() << "the target shows no window";
        return form;
    }

    // Runs also when a failed ASSERT has left the test early, with the target still up. The kill
    // comes first, since a running target may keep its icon for good.
    void TearDown() override {
        if (target_.process().Running()) target_.process().Kill();
        EXPECT_TRUE(WaitForTrayIconCount(0)) << "a tray icon was left behind";
    }

    // Not started on construction, so that a test can still write the ini file first.
    Program target_{DRIVER_TARGET_EXE};
};

// With nullopt no ini file is written at all, which is a different case from an empty file.
struct IniCase {
    std::optional<std::string> ini;
    std::string title;
};

class ProgramFolder : public DriverTest, public testing::WithParamInterface<IniCase> {};

TEST_P(ProgramFolder, RunsTheCopyBesideItsOwnSettingsFile) {
    if (GetParam().ini) target_.WriteIni(*GetParam().ini);
    HWND form = StartTarget();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitVisible(form));
    EXPECT_EQ(Text(form), GetParam().title);
    // The title narrows the search here, and it must still lead to the same window.
    EXPECT_EQ(FindTopLevelWindow(target_.process().id(), kFormClass, GetParam().title.c_str()), form);
}

INSTANTIATE_TEST_SUITE_P(Ini, ProgramFolder,
                         testing::Values(IniCase{std::nullopt, "Driver Target"},
                                         IniCase{"[Settings]\r\nTitle=From the ini\r\n", "From the ini"}));

TEST_F(DriverTest, ReadsControlsInsideAGroupBox) {
    HWND form = StartTarget();
    ASSERT_NE(form, nullptr);
    // The window can be found while it is still creating its controls; it is
    // shown once they are all there.
    ASSERT_TRUE(WaitVisible(form));
    EXPECT_EQ(ControlText(form, kIdEdit), "C:\\Games\\UnrealTournament\\System");
    EXPECT_TRUE(IsChecked(form, kIdCheck));
    // One radio button is off and the other on, so an IsChecked stuck at one answer would fail.
    EXPECT_FALSE(IsChecked(form, kIdRadioA));
    EXPECT_TRUE(IsChecked(form, kIdRadioB));
    EXPECT_EQ(TrackBarPosition(form, kIdTrack), 25);
    // A missing control is null to FindControl, but reading its text throws, so that it can't pass
    // for an empty edit field.
    EXPECT_EQ(FindControl(form, 999), nullptr);
    EXPECT_THROW(ControlText(form, 999), std::runtime_error);
}

TEST_F(DriverTest, ReadsAndAnswersAMessageBox) {
    HWND form = StartTarget("--greet");
    ASSERT_NE(form, nullptr);
    MessageBoxInfo box = WaitForMessageBox(target_.process().id());
    ASSERT_NE(box.window, nullptr);
    EXPECT_TRUE(IsMessageBox(box, "First Run", "Hello\rWorld", MB_ICONINFORMATION, {IDOK}));
    EXPECT_TRUE(AnswerMessageBox(box.window, IDOK));
    // Read once, without waiting: the box must be gone by the time AnswerMessageBox returns.
    EXPECT_TRUE(MessageBoxes(target_.process().id()).empty());
    EXPECT_TRUE(target_.process().Running());
}

TEST_F(DriverTest, CloseRequestAnsweredNoThenYesGoesToTheTray) {
    HWND form = StartTarget();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitVisible(form));

    RequestClose(form);
    MessageBoxInfo question = WaitForMessageBox(target_.process().id());
    ASSERT_NE(question.window, nullptr);
    EXPECT_TRUE(IsMessageBox(question, "Warning", "Go to the tray?", MB_ICONQUESTION, {IDYES, IDNO}));
    // Has to succeed before going on, or the second close request would meet the first question
    // still open.
    ASSERT_TRUE(AnswerMessageBox(question.window, IDNO));
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_EQ(TrayIconCount(), 0);

    RequestClose(form);
    question = WaitForMessageBox(target_.process().id());
    ASSERT_NE(question.window, nullptr);
    ASSERT_TRUE(AnswerMessageBox(question.window, IDYES));
    EXPECT_TRUE(WaitVisible(form, false));
    EXPECT_TRUE(WaitForTrayIconCount(1));

    // A left press on the icon undoes the move to the tray: the form comes back and the icon goes.
    TrayMouse(form, WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitVisible(form));
    EXPECT_TRUE(WaitForTrayIconCount(0));
}

TEST_F(DriverTest, ChoosesATrayMenuItem) {
    HWND form = StartTarget("--tray");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayIconCount(1));
    TrayMouse(form, WM_RBUTTONDOWN);
    HWND menu = WaitForPopupMenu(target_.process().id());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(MenuShows(menu, {"Alpha", "Beta", "Gamma"}));
    // The first list has names from the menu in the wrong order, the second a name the menu lacks.
    EXPECT_FALSE(MenuShows(menu, {"Beta", "Alpha"}, 500));
    EXPECT_FALSE(MenuShows(menu, {"Alpha", "Delta"}, 500));
    EXPECT_TRUE(ChooseMenuItem(menu, 1));
    ASSERT_TRUE(target_.process().WaitForExit());
    // The exit code tells which item the program acted on: position 1 gives 202 here, position 2
    // gives 203 in the next test.
    EXPECT_EQ(target_.process().ExitCode(), 202u);
}

TEST_F(DriverTest, DismissesTheTrayMenu) {
    HWND form = StartTarget("--tray");
    ASSERT_NE(form, nullptr);
    TrayMouse(form, WM_RBUTTONDOWN);
    HWND menu = WaitForPopupMenu(target_.process().id());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(DismissMenu(menu));
    EXPECT_EQ(WaitForPopupMenu(target_.process().id(), 300), nullptr);
    EXPECT_TRUE(target_.process().Running());
    EXPECT_EQ(TrayIconCount(), 1);
    // The menu opens again after Esc: the program's handler has returned.
    TrayMouse(form, WM_RBUTTONDOWN);
    menu = WaitForPopupMenu(target_.process().id());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(ChooseMenuItem(menu, 2));
    ASSERT_TRUE(target_.process().WaitForExit());
    EXPECT_EQ(target_.process().ExitCode(), 203u);
}

struct PictureCase {
    const char* iconArgument;
    TrayPicture picture;
};

class TrayPictureTest : public DriverTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(TrayPictureTest, TellsWhichPictureTheTrayShows) {
    // Holds only because the TearDown of the test before has waited for the tray to empty.
    EXPECT_EQ(ShownTrayPicture(), TrayPicture::None);
    HWND form = StartTarget(std::string("--tray ") + GetParam().iconArgument);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayIconCount(1));
    EXPECT_TRUE(WaitForTrayPicture(GetParam().picture)) << static_cast<int>(ShownTrayPicture());
}

// Unknown is not None: in the last case an icon is there, but its picture is none of the three
// known ones.
INSTANTIATE_TEST_SUITE_P(Pictures, TrayPictureTest,
                         testing::Values(PictureCase{"--icon 101", TrayPicture::Enabled},
                                         PictureCase{"--icon 102", TrayPicture::Converting},
                                         PictureCase{"--icon 103", TrayPicture::Disabled},
                                         PictureCase{"", TrayPicture::Unknown}));

TEST_F(DriverTest, KillingTheProgramClearsItsTrayIcon) {
    HWND form = StartTarget("--tray");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayIconCount(1));
    // A killed program can't take its icon away itself, so the count must fall without its help.
    // TearDown relies on this too.
    target_.process().Kill();
    EXPECT_FALSE(target_.process().Running());
    EXPECT_TRUE(WaitForTrayIconCount(0));
}

}  // namespace
