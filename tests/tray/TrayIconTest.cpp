#include "tests/support/TrayProbe.h"
#include "tests/ui/FormFixture.h"

#include <cstring>
#include <string>

namespace {

class TrayIconTest : public OptionsWindowFixture {
protected:
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        form->FillTrayIconData();
    }
    void TearDown() override {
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
    std::memset(form->TrayIconData.szTip, 'x', sizeof form->TrayIconData.szTip);

    form->ModifyTrayIcon(form->ImgIconConverting, "Converting Screenshots");
    EXPECT_EQ(form->TrayIconData.hIcon, form->ImgIconConverting.IconHandle());
    EXPECT_EQ(std::string(form->TrayIconData.szTip, 64), "Converting Screenshots" + std::string(42, '\0'));

    form->ModifyTrayIcon(form->imgIconEnabled, std::string(70, 'q'));
    EXPECT_EQ(std::string(form->TrayIconData.szTip, 64), std::string(63, 'q') + '\0');
    EXPECT_TRUE(WaitForTrayIconCount(1));
}

// The shell's answer is ignored: deleting an icon that is not there is harmless.
TEST_F(TrayIconTest, ModifyAndDeleteWithoutAnIconChangeNothingInTheTray) {
    form->ModifyTrayIcon(form->ImgIconDisabled, "Quillmere");
    form->DeleteTrayIcon();
    EXPECT_EQ(form->TrayIconData.hIcon, form->ImgIconDisabled.IconHandle());
    EXPECT_TRUE(WaitForTrayIconCount(0));
}

}  // namespace
