/*
 * Checks the hint text that the options window puts in its status bar as the mouse moves over it.
 * Three outcomes are told apart: a control with a hint shows it, a control without one leaves the
 * previous text standing, and bare group box or window background clears it. Parameterized tests
 * walk tables of controls or points, move the pointer there and read panel 0 back. The last tests
 * also hook the thread's messages to count panel writes, so that an unchanged hint is shown not to
 * be written again.
 */
#include "tests/ui/FormFixture.h"
#include "tests/ui/Input.h"

#include <string>

namespace {

using Control = TWinControl& (*)(TFrmQuillmere&);

class HintsTest : public OptionsWindowFixture {
protected:
    // The pointer is parked before the form is shown, so the window does not open underneath it
    // and set a hint. ControlHintTest relies on this when it asserts an empty hint before its
    // first move.
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        MoveMouseTo({2, 2});  // off the window, which opens at the screen's centre
        ShowForm();
    }
    std::string Hint() { return form->StatusBar.PanelText(0); }
    void MoveOnto(Control control) { MoveMouseTo(CentreOf(control(*form).Handle())); }
    // Takes client coordinates of the given window, for aiming at a spot other than a control's
    // centre.
    void MoveOntoFormPoint(HWND window, int x, int y) { MoveMouseTo(ScreenPoint(window, x, y)); }
};

struct HintCase {
    const char* name;
    // A function rather than a reference, because the tables are built when the tests are
    // registered, before SetUp has run. The test applies it to its own form, and captureless
    // lambdas convert to this pointer type.
    Control control;
    const char* hint;
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class ControlHintTest : public HintsTest, public testing::WithParamInterface<HintCase> {};

TEST_P(ControlHintTest, MovingOverTheControlShowsItsHint) {
    ASSERT_EQ(Hint(), "");
    MoveOnto(GetParam().control);
    EXPECT_EQ(Hint(), GetParam().hint);
}

// Shared by four rows below and by the write-count test, which depends on those four controls
// having identical text.
constexpr char kCompression[] = "Compression of jpg image, 0% best quality, 100% worst quality";

// The last argument turns each row's name into the test's suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Hints, ControlHintTest,
    testing::Values(
        HintCase{"EditUtSystemFolder", [](TFrmQuillmere& f) -> TWinControl& { return f.EditUtSystemFolder; },
                 "Unreal Tournament System Folder"},
        HintCase{"ButBrowseUtSystemFolder", [](TFrmQuillmere& f) -> TWinControl& { return f.ButBrowseUtSystemFolder; },
                 "Select the Unreal Tournament System Folder"},
        HintCase{"SpinEditTimerInterVal", [](TFrmQuillmere& f) -> TWinControl& { return f.SpinEditTimerInterVal; },
                 "Specifies the interval to check if ut is running"},
        HintCase{"EditCopyScreenshotsFolder",
                 [](TFrmQuillmere& f) -> TWinControl& { return f.EditCopyScreenshotsFolder; },
                 "Copy Screenshots to Folder"},
        HintCase{"ButBrowseScreenshotsFolderLocation",
                 [](TFrmQuillmere& f) -> TWinControl& { return f.ButBrowseScreenshotsFolderLocation; },
                 "Select the Copy Screenshots to Folder"},
        HintCase{"lbl0percetn", [](TFrmQuillmere& f) -> TWinControl& { return f.lbl0percetn; }, kCompression},
        HintCase{"lbl50percent", [](TFrmQuillmere& f) -> TWinControl& { return f.lbl50percent; }, kCompression},
        HintCase{"lbl100percent", [](TFrmQuillmere& f) -> TWinControl& { return f.lbl100percent; }, kCompression},
        HintCase{"editJpgCompression", [](TFrmQuillmere& f) -> TWinControl& { return f.editJpgCompression; },
                 kCompression},
        HintCase{"ChkBoxStartupMinimized", [](TFrmQuillmere& f) -> TWinControl& { return f.ChkBoxStartupMinimized; },
                 "Make the program start up minimized to the system tray"},
        HintCase{"RadButConvertSreenshots",
                 [](TFrmQuillmere& f) -> TWinControl& { return f.RadButConvertSreenshots; },
                 "Convert shotxxxx.bmp to shotx.jpg"},
        HintCase{"RadButCopyConvertSreenshots",
                 [](TFrmQuillmere& f) -> TWinControl& { return f.RadButCopyConvertSreenshots; },
                 "Convert shotxxxx.bmp to shotx.jpg and move to the screenshots folder"},
        HintCase{"RadButCopySreenshots", [](TFrmQuillmere& f) -> TWinControl& { return f.RadButCopySreenshots; },
                 "Move shotxxxx.bmp as shotx.bmp to the screenshots folder"},
        HintCase{"RadButDisabled", [](TFrmQuillmere& f) -> TWinControl& { return f.RadButDisabled; },
                 "Don't convert or move screenshots"},
        HintCase{"WEBLabel1", [](TFrmQuillmere& f) -> TWinControl& { return f.WEBLabel1; },
                 "Mail your comments or questions!"},
        HintCase{"WEBLabel2", [](TFrmQuillmere& f) -> TWinControl& { return f.WEBLabel2; },
                 "Visit the Velbrook Website!"}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// The arrows have a window handle of their own, so the SpinEditTimerInterVal row above, which aims
// at the centre of Handle(), does not cover them.
TEST_F(HintsTest, TheSpinEditsArrowsShowTheSpinEditsHint) {
    MoveMouseTo(CentreOf(form->SpinEditTimerInterVal.ArrowsHandle()));
    EXPECT_EQ(Hint(), "Specifies the interval to check if ut is running");
}

struct SilentCase {
    const char* name;
    Control control;
};

class SilentControlTest : public HintsTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(SilentControlTest, MovingOverItLeavesTheLastHint) {
    // Puts a known, non-empty hint in place first; from a blank bar, keeping the text and clearing
    // it would look the same.
    MoveOnto([](TFrmQuillmere& f) -> TWinControl& { return f.ChkBoxStartupMinimized; });
    MoveOnto(GetParam().control);
    EXPECT_EQ(Hint(), "Make the program start up minimized to the system tray");
}

INSTANTIATE_TEST_SUITE_P(
    Silent, SilentControlTest,
    testing::Values(
        SilentCase{"lblUtSystemFolderLocation",
                   [](TFrmQuillmere& f) -> TWinControl& { return f.lblUtSystemFolderLocation; }},
        SilentCase{"lblTimerInterval", [](TFrmQuillmere& f) -> TWinControl& { return f.lblTimerInterval; }},
        SilentCase{"lblScreenshotsfolder", [](TFrmQuillmere& f) -> TWinControl& { return f.lblScreenshotsfolder; }},
        SilentCase{"lblJpgCompression", [](TFrmQuillmere& f) -> TWinControl& { return f.lblJpgCompression; }},
        SilentCase{"lblInfo1", [](TFrmQuillmere& f) -> TWinControl& { return f.lblInfo1; }},
        SilentCase{"Label1", [](TFrmQuillmere& f) -> TWinControl& { return f.Label1; }},
        SilentCase{"Label2", [](TFrmQuillmere& f) -> TWinControl& { return f.Label2; }},
        SilentCase{"TrackBarJpgCompression",
                   [](TFrmQuillmere& f) -> TWinControl& { return f.TrackBarJpgCompression; }},
        SilentCase{"StatusBar", [](TFrmQuillmere& f) -> TWinControl& { return f.StatusBar; }}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

struct BareAreaCase {
    const char* name;
    Control parent;  // null: the window itself
    // Must fall on no child control, or that child's behaviour is tested instead, so these points
    // depend on the form's layout.
    POINT point;     // in the parent's client area
};

class BareAreaTest : public HintsTest, public testing::WithParamInterface<BareAreaCase> {};

TEST_P(BareAreaTest, MovingOverTheBareAreaClearsTheHint) {
    MoveOnto([](TFrmQuillmere& f) -> TWinControl& { return f.WEBLabel2; });
    // Without a hint to begin with, the final check for an empty one would pass even if nothing
    // were cleared.
    ASSERT_NE(Hint(), "");
    HWND parent = GetParam().parent ? GetParam().parent(*form).Handle() : form->Handle();
    MoveOntoFormPoint(parent, GetParam().point.x, GetParam().point.y);
    EXPECT_EQ(Hint(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bare, BareAreaTest,
    testing::Values(BareAreaCase{"GroupBox1", [](TFrmQuillmere& f) -> TWinControl& { return f.GroupBox1; }, {340, 60}},
                    BareAreaCase{"GroupBox2", [](TFrmQuillmere& f) -> TWinControl& { return f.GroupBox2; }, {200, 100}},
                    BareAreaCase{"GroupBox3", [](TFrmQuillmere& f) -> TWinControl& { return f.GroupBox3; }, {300, 40}},
                    BareAreaCase{"Form", nullptr, {100, 276}}),
    [](const testing::TestParamInfo<BareAreaCase>& info) { return std::string(info.param.name); });

// Runs the outcomes in sequence on one form: the button sets the hint, the heading keeps it, and
// the group box background clears it.
TEST_F(HintsTest, ButtonThenHeadingKeepsTheHintAndTheBareGroupBoxClearsIt) {
    MoveOnto([](TFrmQuillmere& f) -> TWinControl& { return f.ButBrowseUtSystemFolder; });
    MoveOnto([](TFrmQuillmere& f) -> TWinControl& { return f.lblUtSystemFolderLocation; });
    EXPECT_EQ(Hint(), "Select the Unreal Tournament System Folder");
    MoveOntoFormPoint(form->GroupBox2.Handle(), 250, 22);
    EXPECT_EQ(Hint(), "");
}

// Counts the texts written to the status bar's panels.
class PanelWrites {
public:
    // The hook is limited to the current thread, so the null module handle is valid and only
    // messages sent to this thread's windows are seen. The count restarts at 0 for each object.
    explicit PanelWrites(HWND bar) {
        bar_ = bar;
        count_ = 0;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    // Ends the counting with the object's scope, so the hook does not carry over into later tests.
    ~PanelWrites() { UnhookWindowsHookEx(hook_); }
    int count() const { return count_; }

private:
    // Windows calls this before a sent message reaches its window procedure. lParam points to a
    // CWPSTRUCT only when code is HC_ACTION, so that test must come before any member is read.
    // Only the ANSI message counts, for whichever panel it names; SB_SETTEXTW would go uncounted.
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        auto* message = reinterpret_cast<CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == bar_ && message->message == SB_SETTEXTA) ++count_;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // Static because the hook callback receives no user pointer. Two objects alive at once would
    // therefore share one bar and one count.
    static inline HWND bar_ = nullptr;
    static inline int count_ = 0;
    HHOOK hook_;
};

// The first label changes the blank bar to the compression text, which is one write; the next
// three controls have the same text and must add none, leaving 1.
TEST_F(HintsTest, TheCompressionControlsShareOneHintWrittenOnce) {
    PanelWrites writes(form->StatusBar.Handle());
    for (HWND control : {form->lbl0percetn.Handle(), form->lbl50percent.Handle(), form->lbl100percent.Handle(),
                         form->editJpgCompression.Handle()})
        MoveMouseTo(CentreOf(control));
    EXPECT_EQ(Hint(), kCompression);
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(HintsTest, MovingWithinOneControlOrBareAreaWritesNothingMore) {
    // Done before counting starts, so the write that shows this control's hint is not included.
    MoveMouseTo(ScreenPoint(form->RadButDisabled.Handle(), 5, 5));
    PanelWrites writes(form->StatusBar.Handle());
    MoveMouseTo(ScreenPoint(form->RadButDisabled.Handle(), 50, 8));
    EXPECT_EQ(writes.count(), 0);
    // Leaving the radio button for bare background clears the hint, raising the count from 0 to 1.
    // The second point is on the same background with the hint already empty, so it stays 1.
    MoveOntoFormPoint(form->GroupBox1.Handle(), 330, 20);
    MoveOntoFormPoint(form->GroupBox1.Handle(), 340, 60);
    EXPECT_EQ(Hint(), "");
    EXPECT_EQ(writes.count(), 1);
}

}  // namespace
