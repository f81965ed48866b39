/*
 * Checks the form's tray icon calls from two sides: the TrayIconData record the form keeps, and
 * what the tray really shows. The fixture fills the record before a test and deletes the icon
 * after it, so no icon carries over to the next test. The restart cases put an icon in the tray,
 * remove it without the form's knowledge, announce a new taskbar and check whether the form adds
 * it again. Changes in the tray are awaited rather than read once.
 */
#include "tests/support/Driver.h"
#include "tests/support/DialogWatcher.h"
#include "tests/support/TrayProbe.h"
#include "tests/ui/FormFixture.h"

#include <cstring>
#include <string>

namespace {

using driver::TrayPicture;
using driver::WaitForTrayPicture;

class TrayIconTest : public OptionsWindowFixture {
protected:
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        form->FillTrayIconData();
    }
    void TearDown() override {
        // Comes before the base tear-down, while form can still be used. A test that has already
        // deleted its icon simply deletes twice.
        form->DeleteTrayIcon();
        OptionsWindowFixture::TearDown();
    }
};

TEST_F(TrayIconTest, AddAndDeleteShowAndRemoveTheIcon) {
    ASSERT_EQ(TrayIconCount(), 0);
    form->AddTrayIcon(form->imgIconEnabled);
    EXPECT_EQ(form->TrayIconData.hIcon, form->imgIconEnabled.IconHandle());
    EXPECT_TRUE(WaitForTrayIconCount(1));
    form->DeleteTrayIcon();
    EXPECT_TRUE(WaitForTrayIconCount(0));
}

TEST_F(TrayIconTest, ModifyWritesTheTipZeroFilledAndThePicture) {
    form->AddTrayIcon(form->imgIconEnabled);
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    // Makes leftover bytes visible: a tip copied without zero filling would keep an x behind its
    // terminator.
    std::memset(form->TrayIconData.szTip, 'x', sizeof form->TrayIconData.szTip);

    form->ModifyTrayIcon(form->ImgIconConverting, "Converting Screenshots");
    EXPECT_EQ(form->TrayIconData.hIcon, form->ImgIconConverting.IconHandle());
    // Compares the whole 64-byte field, not just the text: 22 characters plus 42 zeros.
    EXPECT_EQ(std::string(form->TrayIconData.szTip, 64), "Converting Screenshots" + std::string(42, '\0'));
    EXPECT_TRUE(WaitForTrayPicture(TrayPicture::Converting)) << "the shell was not told";

    // Too long for the field: of 70 characters 63 are kept, and the last byte stays the
    // terminator.
    form->ModifyTrayIcon(form->imgIconEnabled, std::string(70, 'q'));
    EXPECT_EQ(std::string(form->TrayIconData.szTip, 64), std::string(63, 'q') + '\0');
    EXPECT_TRUE(WaitForTrayPicture(TrayPicture::Enabled)) << "the shell was not told";
}

// The shell's answer is ignored: deleting an icon that is not there is harmless.
TEST_F(TrayIconTest, ModifyAndDeleteWithoutAnIconChangeNothingInTheTray) {
    form->ModifyTrayIcon(form->ImgIconDisabled, "Quillmere");
    form->DeleteTrayIcon();
    EXPECT_EQ(form->TrayIconData.hIcon, form->ImgIconDisabled.IconHandle());
    EXPECT_TRUE(WaitForTrayIconCount(0));
}

// ---- The shell restarts ------------------------------------------------------

enum class Before { InTray, BusyWithASweep, MessageBoxOpen, ShownByALeftClick, ExitChosen };

struct RestartCase {
    const char* name;
    Before before;
    // A pointer to member, because the cases are built before any form exists; the test applies it
    // to its own form.
    TImage TFrmQuillmere::*picture;  // added when the window went to the tray
    // None means that the restart must not bring an icon back.
    TrayPicture shownAfter;
};

class ShellRestart : public TrayIconTest, public testing::WithParamInterface<RestartCase> {
protected:
    // What a restarted shell does: it has forgotten the icon, which the
    // program never deleted, and tells every top-level window it is back.
    void RestartTheShell() {
        // The icon is identified by window and id alone. Going past the form leaves its
        // TrayIconData as it was, just as a real restart would.
        NOTIFYICONDATAA forgotten{};
        forgotten.cbSize = NOTIFYICONDATAA_V1_SIZE;
        forgotten.hWnd = form->Handle();
        forgotten.uID = 1;
        Shell_NotifyIconA(NIM_DELETE, &forgotten);
        ASSERT_TRUE(WaitForTrayIconCount(0));
        PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
        Application->ProcessMessages();
    }
};

TEST_P(ShellRestart, AddsTheIconAgainWithItsPictureOnlyWhileTheWindowIsHidden) {
    const RestartCase& c = GetParam();
    form->AddTrayIcon((*form).*c.picture);
    ASSERT_TRUE(WaitForTrayIconCount(1));

    switch (c.before) {
    case Before::InTray: RestartTheShell(); break;
    case Before::BusyWithASweep:
        // The restart must bring back this later picture, not the one first added.
        form->ModifyTrayIcon(form->ImgIconConverting, "Converting Screenshots");
        RestartTheShell();
        break;
    case Before::MessageBoxOpen: {
        // Runs while the box is open, so the broadcast has to be handled then; a check after the
        // box closed could not show that.
        DialogWatcher watcher({}, [&](const DialogRecord&) {
            RestartTheShell();
            EXPECT_TRUE(WaitForTrayPicture(c.shownAfter)) << "not back while the box is open";
        });
        Application->MessageBox(L"Wait", L"Warning", MB_OK);
        break;
    }
    case Before::ShownByALeftClick:
        SendMessageA(form->Handle(), kTrayIconMessage, 1, WM_LBUTTONDOWN);
        ASSERT_TRUE(form->Visible());
        RestartTheShell();
        break;
    case Before::ExitChosen:
        form->Exit1Click(nullptr);
        RestartTheShell();
        break;
    }

    if (c.shownAfter == TrayPicture::None) {
        // Success here means that the wait runs out, which gives a late icon time to appear.
        EXPECT_FALSE(WaitForTrayIconCount(1, 1000)) << "an icon while the window is shown or after Exit";
    } else {
        EXPECT_TRUE(WaitForTrayPicture(c.shownAfter));
        // A second icon beside the right one would pass the picture check alone.
        EXPECT_EQ(TrayIconCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ShellRestart,
    testing::Values(RestartCase{"Watching", Before::InTray, &TFrmQuillmere::imgIconEnabled, TrayPicture::Enabled},
                    RestartCase{"Disabled", Before::InTray, &TFrmQuillmere::ImgIconDisabled, TrayPicture::Disabled},
                    RestartCase{"DuringASweep", Before::BusyWithASweep, &TFrmQuillmere::imgIconEnabled,
                                TrayPicture::Converting},
                    RestartCase{"DuringAMessageBox", Before::MessageBoxOpen, &TFrmQuillmere::ImgIconDisabled,
                                TrayPicture::Disabled},
                    RestartCase{"WindowShown", Before::ShownByALeftClick, &TFrmQuillmere::imgIconEnabled,
                                TrayPicture::None},
                    RestartCase{"AfterExit", Before::ExitChosen, &TFrmQuillmere::imgIconEnabled, TrayPicture::None}),
    [](const testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

}  // namespace
