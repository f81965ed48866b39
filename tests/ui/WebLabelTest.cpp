/*
 * Clicks the form's two link labels with real mouse input and records what they would hand to the
 * shell. An ImportPatch puts RecordShellExecute in place of ShellExecuteA, and each call ends up
 * in shellCalls, which the tests then read. The tray menu's command goes through the same
 * recorder, so its address can be compared with the link's.
 */
#include "tests/ui/FormFixture.h"
#include "tests/support/ImportPatch.h"
#include "tests/ui/Input.h"

#include "ui/ControlIds.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

struct ShellCall {
    std::string verb;
    std::string file;
    int show = -1;
    HCURSOR cursor = nullptr;  // the cursor while the call ran
};

// Global because the replacement is a plain function with no object to write to. SetUp empties it,
// so calls don't carry over from one test to the next.
std::vector<ShellCall> shellCalls;

std::string OrNull(LPCSTR text) {
    return text ? text : "(null)";
}

HINSTANCE WINAPI RecordShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT show) {
    shellCalls.push_back({OrNull(verb), OrNull(file), show, GetCursor()});
    return reinterpret_cast<HINSTANCE>(33);  // above 32: success
}

class WebLabelTest : public OptionsWindowFixture {
protected:
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        // Checked before any click: without the patch a click would start the real mail program or
        // browser.
        ASSERT_TRUE(shellOpen.Applied());
        shellCalls.clear();
        // Parks the pointer in the screen's corner before the form is shown, so each test starts
        // with it away from the links.
        MoveMouseTo({2, 2});
        ShowForm();
    }

    // What the tray menu's Visit Velbrook hands the shell.
    std::string TrayMenusAddress() {
        // Cleared before and after, so that neither an earlier click nor this command is counted
        // by the wrong check.
        shellCalls.clear();
        SendMessageA(form->Handle(), WM_COMMAND, MAKEWPARAM(kIdVisitVelbrook1, 0), 0);
        std::string address = shellCalls.empty() ? "(not opened)" : shellCalls[0].file;
        shellCalls.clear();
        return address;
    }

    ImportPatch shellOpen{"shell32.dll", "ShellExecuteA", reinterpret_cast<const void*>(&RecordShellExecute)};
};

struct LinkCase {
    const char* name;
    TWEBLabel& (*label)(TFrmQuillmere&);
};

class WebLinkTest : public WebLabelTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(WebLinkTest, OpensOnReleaseOverTheLinkWithTheOpenVerbMaximisedUnderTheHourglass) {
    HWND label = GetParam().label(*form).Handle();
    MoveMouseTo(CentreOf(label));
    PressLeftButton(true);
    // Inside the group box but off its labels: in the layout the links end at x 175 and 181, and
    // Label2 at 297.
    MoveMouseTo(ScreenPoint(form->GroupBox3.Handle(), 300, 40));
    PressLeftButton(false);
    EXPECT_TRUE(shellCalls.empty()) << "released away from the link";

    ClickAt(CentreOf(label));
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].verb, "open");
    EXPECT_EQ(shellCalls[0].show, SW_SHOWMAXIMIZED);
    // System cursors are shared, so loading one again gives the same handle.
    EXPECT_EQ(shellCalls[0].cursor, LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
}

INSTANTIATE_TEST_SUITE_P(Links, WebLinkTest,
                         testing::Values(LinkCase{"Mail", [](TFrmQuillmere& f) -> TWEBLabel& { return f.WEBLabel1; }},
                                         LinkCase{"Web", [](TFrmQuillmere& f) -> TWEBLabel& { return f.WEBLabel2; }}),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(WebLabelTest, TheMailLinkWritesToTheShownAddress) {
    std::string shown = form->WEBLabel1.Text();
    ASSERT_NE(shown.find('@'), std::string::npos) << shown;
    EXPECT_EQ(shown.find(':'), std::string::npos) << "a bare address, no scheme: " << shown;
    ClickAt(CentreOf(form->WEBLabel1.Handle()));
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].file, "mailto:" + shown);
}

TEST_F(WebLabelTest, TheWebLinkOpensTheShownSiteWhichTheTrayMenuOpens) {
    std::string shown = form->WEBLabel2.Text();
    const std::string scheme = "http://";
    ASSERT_EQ(shown.compare(0, scheme.size(), scheme), 0) << shown;
    EXPECT_EQ(shown.find('/', scheme.size()), std::string::npos) << "a site, no path: " << shown;
    ClickAt(CentreOf(form->WEBLabel2.Handle()));
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].file, shown);
    EXPECT_EQ(TrayMenusAddress(), shown);
}

TEST_F(WebLabelTest, LinksAreBlueWithTheHandCursorAndPlainLabelsAreNot) {
    HDC dc = CreateCompatibleDC(nullptr);
    auto textColour = [&](TWinControl& label) {
        // A marker colour: if the parent sets none, the result is this and not the blue left by
        // the previous label.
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

}  // namespace
