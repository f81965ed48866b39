#include "tests/support/TempDir.h"
#include "tests/ui/FormFixture.h"
#include "tests/ui/Input.h"

#include "ui/MakerAddresses.h"

#include <string>

namespace {

class WebLabelTest : public OptionsWindowFixture {
protected:
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        MoveMouseTo({2, 2});
        ShowForm();
    }
};

TEST_F(WebLabelTest, LinksOpenTheMakersAddresses) {
    EXPECT_EQ(form->WEBLabel1.Url(), std::string("mailto:") + kMakerMailAddress);
    EXPECT_EQ(form->WEBLabel2.Url(), kMakerWebAddress);
    EXPECT_EQ(std::string(kMakerWebAddress), "http://www.velbrook.example");
    EXPECT_EQ(std::string(kMakerMailAddress), "quillmere@velbrook.example");
}

TEST_F(WebLabelTest, LinksAreBlueWithTheHandCursorAndPlainLabelsAreNot) {
    HDC dc = CreateCompatibleDC(nullptr);
    auto textColour = [&](TWinControl& label) {
        SetTextColor(dc, RGB(1, 2, 3));
        SendMessageA(GetParent(label.Handle()), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(label.Handle()));
        return GetTextColor(dc);
    };
    EXPECT_EQ(textColour(form->WEBLabel1), RGB(0, 0, 255));
    EXPECT_EQ(textColour(form->WEBLabel2), RGB(0, 0, 255));
    EXPECT_NE(textColour(form->Label1), RGB(0, 0, 255));
    DeleteDC(dc);

    HCURSOR hand = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND));
    MoveMouseTo(CentreOf(form->WEBLabel2.Handle()));
    EXPECT_EQ(GetCursor(), hand);
    MoveMouseTo(CentreOf(form->Label1.Handle()));
    EXPECT_NE(GetCursor(), hand);
}

// The address is a batch file here, so opening it leaves a trace.
TEST_F(WebLabelTest, OpensOnlyWhenTheButtonIsReleasedOverTheLink) {
    TempDir dir;
    std::string marker = dir.file("opened.txt");
    dir.write("open.bat", "@echo opened>>\"" + marker + "\"\r\n");
    form->WEBLabel2.SetUrl(dir.file("open.bat"));

    MoveMouseTo(CentreOf(form->WEBLabel2.Handle()));
    PressLeftButton(true);
    MoveMouseTo(ScreenPoint(form->GroupBox3.Handle(), 300, 40));
    PressLeftButton(false);
    Sleep(3000);  // time for a wrong opening to show up
    EXPECT_FALSE(FileExists(marker));

    ClickAt(CentreOf(form->WEBLabel2.Handle()));
    DWORD start = GetTickCount();
    while (!FileExists(marker) && GetTickCount() - start < 20000) Sleep(50);
    EXPECT_TRUE(FileExists(marker));
}

}  // namespace
