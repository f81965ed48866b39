/*
 * Compares the options form with the design it must have. Two static tables drive parameterised
 * tests: kLayout gives each control's parent, id, place, caption and style bits, and kLabels says
 * which labels fit their caption and which keep a fixed width. The tables hold accessor functions
 * instead of references because they are built before a fixture has created its form; each test
 * applies the accessor to its own `form`. What is compared is mostly read back from the live
 * windows through Win32, not from the wrappers' own fields. The tests after the tables cover what
 * a row can't express: tab order, window styles, first placement, the hidden icons, the timer, the
 * menu and the status bar.
 */
#include "tests/support/IconPixels.h"
#include "tests/ui/FormFixture.h"

#include "ui/ControlIds.h"
#include "ui/MakerAddresses.h"
#include "ui/TrayPictures.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Control = TWinControl& (*)(TFrmQuillmere&);

// One row of kLayout. The flags at the end are positional, so a row that needs a later one must
// spell out those before it: `"", false, true` means no tab stop but read-only, and an underlined
// label needs `false, false, true`.
struct LayoutCase {
    const char* name;
    Control control;
    Control parent;  // null: the window
    int id;
    TBounds bounds;
    const char* text;  // null: not fixed
    bool tabStop = false;
    bool readOnly = false;
    bool underlined = false;
    // Set for the track bar, whose row also has a null text; the test then stops before it asks
    // for a font.
    bool drawsNoText = false;  // keeps no font
};

// A lambda without captures converts to the plain function pointer that Control is. The return
// type has to be written out: a deduced one would drop the reference and try to return the control
// by value.
#define CONTROL(member) [](TFrmQuillmere& f) -> TWinControl& { return f.member; }
constexpr Control kForm = nullptr;

// Bounds are left, top, width and height in the parent's client area. The rows on the form stack
// up: GroupBox1 covers 280 to 401, GroupBox3 408 to 497, and the status bar 499 to 517, which is
// the client height that WindowHasItsDesignProperties expects. Of the four radio buttons just the
// first carries the tab stop.
const LayoutCase kLayout[] = {
    {"GroupBox2", CONTROL(GroupBox2), kForm, kIdGroupBox2, {0, 0, 377, 273}, " Required Settings "},
    {"GroupBox1", CONTROL(GroupBox1), kForm, kIdGroupBox1, {0, 280, 377, 121},
     " Action When Unreal Tournament Is Closed "},
    {"GroupBox3", CONTROL(GroupBox3), kForm, kIdGroupBox3, {0, 408, 377, 89}, " Information "},
    {"StatusBar", CONTROL(StatusBar), kForm, kIdStatusBar, {0, 499, 378, 18}, ""},
    {"lblUtSystemFolderLocation", CONTROL(lblUtSystemFolderLocation), CONTROL(GroupBox2),
     kIdLblUtSystemFolderLocation, {8, 20, 159, 13}, "Unreal tournament System Folder:", false, false, true},
    {"EditUtSystemFolder", CONTROL(EditUtSystemFolder), CONTROL(GroupBox2), kIdEditUtSystemFolder,
     {8, 36, 321, 21}, "", false, true},
    {"ButBrowseUtSystemFolder", CONTROL(ButBrowseUtSystemFolder), CONTROL(GroupBox2), kIdButBrowseUtSystemFolder,
     {336, 40, 25, 15}, "...", true},
    {"lblTimerInterval", CONTROL(lblTimerInterval), CONTROL(GroupBox2), kIdLblTimerInterval, {8, 67, 233, 13},
     "Unreal tournament Running Check Timer interval:", false, false, true},
    {"SpinEditTimerInterVal", CONTROL(SpinEditTimerInterVal), CONTROL(GroupBox2), kIdSpinEditTimerInterVal,
     {8, 88, 57, 22}, "250", true},
    {"lblScreenshotsfolder", CONTROL(lblScreenshotsfolder), CONTROL(GroupBox2), kIdLblScreenshotsfolder,
     {8, 123, 133, 13}, "Copy Screenshots to Folder:", false, false, true},
    {"EditCopyScreenshotsFolder", CONTROL(EditCopyScreenshotsFolder), CONTROL(GroupBox2),
     kIdEditCopyScreenshotsFolder, {8, 140, 321, 21}, "", false, true},
    {"ButBrowseScreenshotsFolderLocation", CONTROL(ButBrowseScreenshotsFolderLocation), CONTROL(GroupBox2),
     kIdButBrowseScreenshotsFolderLocation, {336, 144, 25, 17}, "...", true},
    {"lblJpgCompression", CONTROL(lblJpgCompression), CONTROL(GroupBox2), kIdLblJpgCompression, {8, 171, 127, 13},
     "Compression of Jpg Image:", false, false, true},
    {"TrackBarJpgCompression", CONTROL(TrackBarJpgCompression), CONTROL(GroupBox2), kIdTrackBarJpgCompression,
     {8, 192, 273, 33}, nullptr, true, false, false, true},
    {"editJpgCompression", CONTROL(editJpgCompression), CONTROL(GroupBox2), kIdEditJpgCompression,
     {284, 194, 28, 17}, "25", false, true},
    {"lbl0percetn", CONTROL(lbl0percetn), CONTROL(GroupBox2), kIdLbl0percetn, {14, 226, 107, 13},
     "0% Best Quality"},
    {"lbl50percent", CONTROL(lbl50percent), CONTROL(GroupBox2), kIdLbl50percent, {120, 226, 73, 13},
     "<--- 50% --->"},
    {"lbl100percent", CONTROL(lbl100percent), CONTROL(GroupBox2), kIdLbl100percent, {196, 226, 92, 13},
     "Worst Quality 100%"},
    {"ChkBoxStartupMinimized", CONTROL(ChkBoxStartupMinimized), CONTROL(GroupBox2), kIdChkBoxStartupMinimized,
     {8, 248, 225, 17}, "Start up Program Minimized to System tray", true},
    {"RadButConvertSreenshots", CONTROL(RadButConvertSreenshots), CONTROL(GroupBox1), kIdRadButConvertSreenshots,
     {8, 24, 305, 17}, "Convert Screenshots to jpg ", true},
    {"RadButCopyConvertSreenshots", CONTROL(RadButCopyConvertSreenshots), CONTROL(GroupBox1),
     kIdRadButCopyConvertSreenshots, {8, 48, 305, 17}, "Convert Screenshots to jpg and move to Screenshots Folder"},
    {"RadButCopySreenshots", CONTROL(RadButCopySreenshots), CONTROL(GroupBox1), kIdRadButCopySreenshots,
     {8, 72, 297, 17}, "Move Screenshots unconverted to Screenshots Folder"},
    {"RadButDisabled", CONTROL(RadButDisabled), CONTROL(GroupBox1), kIdRadButDisabled, {8, 96, 305, 17},
     "Disable Converting and Moving"},
    {"Label2", CONTROL(Label2), CONTROL(GroupBox3), kIdLabel2, {8, 24, 289, 13}, nullptr},
    {"lblInfo1", CONTROL(lblInfo1), CONTROL(GroupBox3), kIdLblInfo1, {8, 48, 22, 13}, "Mail:"},
    {"WEBLabel1", CONTROL(WEBLabel1), CONTROL(GroupBox3), kIdWEBLabel1, {40, 48, 135, 13}, kMakerMailAddress, false,
     false, true},
    {"Label1", CONTROL(Label1), CONTROL(GroupBox3), kIdLabel1, {8, 64, 16, 13}, "Url:"},
    {"WEBLabel2", CONTROL(WEBLabel2), CONTROL(GroupBox3), kIdWEBLabel2, {40, 64, 141, 13}, kMakerWebAddress, false,
     false, true},
};

// The font belongs to the control, so it is read and not deleted. The struct starts zeroed: a
// window that reports no font yields an empty face name and height 0, which the callers'
// comparisons reject.
LOGFONTA FontOf(HWND window) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

class LayoutTest : public OptionsWindowFixture, public testing::WithParamInterface<LayoutCase> {};

// Runs once for each row of kLayout, each time with a new fixture object.
TEST_P(LayoutTest, ControlSitsWhereTheTableSays) {
    const LayoutCase& expected = GetParam();
    TWinControl& control = expected.control(*form);
    HWND parent = expected.parent ? expected.parent(*form).Handle() : form->Handle();
    HWND window = control.Handle();

    // GetParent would give the owner for a top-level window, but for a child window it is the true
    // parent, which is what the table's parent column means.
    EXPECT_EQ(GetParent(window), parent);
    EXPECT_EQ(GetDlgCtrlID(window), expected.id);
    // GetDlgItem returns the first child with the id, so this also fails when an earlier sibling
    // uses the same number.
    EXPECT_EQ(GetDlgItem(parent, expected.id), window);
    RECT rect{};
    GetWindowRect(window, &rect);
    // The rectangle comes in screen coordinates. Treating it as two points turns both corners into
    // the parent's client coordinates, the ones the table is written in.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    // Compared as one vector so that a failure prints all four numbers together.
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}),
              (std::vector<LONG>{expected.bounds.Left, expected.bounds.Top, expected.bounds.Width,
                                 expected.bounds.Height}));
    if (expected.text) {
        EXPECT_EQ(control.Text(), expected.text);
    }
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ((style & WS_TABSTOP) != 0, expected.tabStop);
    // The low style bits mean something different in each window class. ES_READONLY says read-only
    // just for the edits; the other controls must merely leave that bit clear.
    EXPECT_EQ((style & ES_READONLY) != 0, expected.readOnly);
    if (expected.drawsNoText) return;
    LOGFONTA font = FontOf(window);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    // A negative height asks for character height without internal leading. 8 points at 96 dpi
    // give 8 * 96 / 72 = 10.67, rounded to 11.
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfUnderline != 0, expected.underlined);
}

// The row's name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Controls, LayoutTest, testing::ValuesIn(kLayout),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A label and how its width is decided. The widths of the labels that fit their caption are not
// repeated here, since they depend on the font that the system really supplies.
struct LabelCase {
    const char* name;
    Control control;
    int fixedWidth = 0;  // 0: fits its caption
};

// The fixed widths, 107 and 73, repeat those in kLayout, so a change to one table needs the same
// change in the other.
const LabelCase kLabels[] = {
    {"lblUtSystemFolderLocation", CONTROL(lblUtSystemFolderLocation)},
    {"lblTimerInterval", CONTROL(lblTimerInterval)},
    {"lblScreenshotsfolder", CONTROL(lblScreenshotsfolder)},
    {"lblJpgCompression", CONTROL(lblJpgCompression)},
    {"lbl0percetn", CONTROL(lbl0percetn), 107},
    {"lbl50percent", CONTROL(lbl50percent), 73},
    {"lbl100percent", CONTROL(lbl100percent)},
    {"Label2", CONTROL(Label2)},
    {"lblInfo1", CONTROL(lblInfo1)},
    {"WEBLabel1", CONTROL(WEBLabel1)},
    {"Label1", CONTROL(Label1)},
    {"WEBLabel2", CONTROL(WEBLabel2)},
};

// The caption's extent in the label's own font, and the face that font
// really got.
struct Measured {
    SIZE extent{};
    std::string face;
};

// Works out independently what size an auto-sized label should have, for comparison with the real
// window. A caption longer than 255 characters would be cut by the buffer and measure too short.
Measured MeasureCaption(HWND label) {
    char caption[256] = {};
    int length = GetWindowTextA(label, caption, sizeof caption);
    // A memory DC made from null is compatible with the screen, so the text measures as it would
    // there, without a window having to be visible.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
    Measured measured;
    GetTextExtentPoint32A(dc, caption, length, &measured.extent);
    // The face is asked of the DC, not of the LOGFONT: the LOGFONT repeats the name that was
    // requested even when the font mapper has substituted another font.
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    measured.face = face;
    // The label still owns its font, so the DC gets its old one back before it is deleted.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return measured;
}

// The outer size, borders included. It is a difference of screen coordinates, so the window's
// position doesn't matter.
SIZE SizeOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Also run in a prefix without Wine's bitmap fonts (QUILLMERE_WITHOUT_WINE_FONTS
// set), where the captions measure wider than the table's widths.
class LabelSizeTest : public OptionsWindowFixture, public testing::WithParamInterface<LabelCase> {};

TEST_P(LabelSizeTest, FitsItsCaptionInItsOwnFontUnlessFixed) {
    HWND label = GetParam().control(*form).Handle();
    Measured measured = MeasureCaption(label);
    // With no buffer the call returns the length it would need, which is 0 if the variable is not
    // set. Its value is not looked at.
    if (GetEnvironmentVariableA("QUILLMERE_WITHOUT_WINE_FONTS", nullptr, 0)) {
        // Stops the test here if the font is present after all: the run would then only repeat the
        // ordinary one and show nothing about substituted fonts.
        ASSERT_NE(measured.face, "MS Sans Serif") << "this prefix has Wine's bitmap fonts";
    }
    SIZE size = SizeOf(label);
    if (GetParam().fixedWidth) {
        EXPECT_EQ(size.cx, GetParam().fixedWidth);
        // Labels of fixed width have a fixed height too, the 13 of their rows in kLayout.
        EXPECT_EQ(size.cy, 13);
    } else {
        EXPECT_EQ(size.cx, measured.extent.cx);
        EXPECT_EQ(size.cy, measured.extent.cy);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelSizeTest, testing::ValuesIn(kLabels),
                         [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// Both new captions are shorter than the designed ones. The auto-sized label has to shrink to
// "100%", while lbl0percetn stays at 107 although "0%" needs far less.
TEST_F(OptionsWindowFixture, ANewCaptionRefitsAnAutoSizedLabelOnly) {
    form->lbl100percent.SetText("100%");
    EXPECT_EQ(SizeOf(form->lbl100percent.Handle()).cx, MeasureCaption(form->lbl100percent.Handle()).extent.cx);
    form->lbl0percetn.SetText("0%");
    EXPECT_EQ(SizeOf(form->lbl0percetn.Handle()).cx, 107);
}

// Direct children only, topmost in z-order first: GW_CHILD gives the top one and GW_HWNDNEXT the
// one below it.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// Win32 tabs in z-order, so each parent's tab order is its children's order.
TEST_F(OptionsWindowFixture, TabOrderWithinEachParentIsTheTables) {
    // Keeps the children that are in the expected list and compares their sequence. Labels and
    // other children may stand anywhere between them, but a control that is missing or has another
    // parent makes the result shorter, so it fails.
    auto inOrder = [](HWND parent, std::vector<HWND> expected) {
        std::vector<HWND> children = Children(parent);
        std::vector<HWND> seen;
        for (HWND child : children)
            if (std::find(expected.begin(), expected.end(), child) != expected.end()) seen.push_back(child);
        return seen == expected;
    };
    TFrmQuillmere& f = *form;
    // GroupBox1 comes first although it lies below GroupBox2 in the window, so the order can't be
    // derived from the positions.
    EXPECT_TRUE(inOrder(f.Handle(), {f.GroupBox1.Handle(), f.GroupBox2.Handle(), f.GroupBox3.Handle()}));
    // The read-only edits have a place in this order but no WS_TABSTOP in kLayout, so Tab passes
    // over them. The check box precedes the track bar although it sits lower, at 248 against 192.
    EXPECT_TRUE(inOrder(f.GroupBox2.Handle(),
                        {f.EditUtSystemFolder.Handle(), f.ButBrowseUtSystemFolder.Handle(),
                         f.SpinEditTimerInterVal.Handle(), f.EditCopyScreenshotsFolder.Handle(),
                         f.ButBrowseScreenshotsFolderLocation.Handle(), f.ChkBoxStartupMinimized.Handle(),
                         f.TrackBarJpgCompression.Handle(), f.editJpgCompression.Handle()}));
    EXPECT_TRUE(inOrder(f.GroupBox1.Handle(),
                        {f.RadButConvertSreenshots.Handle(), f.RadButCopyConvertSreenshots.Handle(),
                         f.RadButCopySreenshots.Handle(), f.RadButDisabled.Handle()}));
}

TEST_F(OptionsWindowFixture, WindowHasItsDesignProperties) {
    HWND window = form->Handle();
    EXPECT_EQ(form->Text(), "Quillmere");
    // Creating the form must not show it; the tests that need it on screen show it themselves.
    EXPECT_FALSE(IsWindowVisible(window));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 378);
    EXPECT_EQ(client.bottom, 517);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    // Masking with all five bits also proves the absence of the others: no sizing border and no
    // minimise or maximise box.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              WS_CAPTION | WS_SYSMENU);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    // A class background may be a system colour index plus one in place of a brush handle.
    EXPECT_EQ(GetClassLongPtrA(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
    LOGFONTA font = FontOf(window);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_FALSE(form->FirstRun);
    EXPECT_FALSE(form->GameWasRunning);
}

TEST_F(OptionsWindowFixture, FirstShowCentresTheWindowAndLaterShowsKeepItsPlace) {
    form->Show();
    RECT rect{};
    GetWindowRect(form->Handle(), &rect);
    // One pixel of tolerance, because the halvings here and in the placement are integer divisions
    // that may round differently.
    EXPECT_NEAR((rect.left + rect.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((rect.top + rect.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    // Moves the window only: the flags make the call ignore the zero size and the null
    // insert-after window. If a later Show centred again, 30 and 40 would be lost.
    SetWindowPos(form->Handle(), nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    form->Hide();
    EXPECT_FALSE(form->Visible());
    form->Show();
    EXPECT_TRUE(form->Visible());
    GetWindowRect(form->Handle(), &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
}

// Each image is checked twice: that its static control uses the image's own icon handle, and that
// this icon draws the same pixels as the tray picture of its resource id.
TEST_F(OptionsWindowFixture, HiddenImagesHoldTheirOwn32PixelIcons) {
    const std::pair<TImage*, int> images[] = {{&form->imgIconEnabled, IDI_ICON_ENABLED},
                                              {&form->ImgIconConverting, IDI_ICON_CONVERTING},
                                              {&form->ImgIconDisabled, IDI_ICON_DISABLED}};
    std::vector<IconPixels> pictures;
    for (const auto& [image, resourceId] : images) {
        EXPECT_FALSE(image->Visible());
        EXPECT_EQ(GetParent(image->Handle()), form->GroupBox2.Handle());
        HICON icon = image->IconHandle();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(image->Handle(), STM_GETICON, 0, 0)), icon);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP mask{};
        // An icon's width is not directly available, so it is read from its mask bitmap.
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, 32);
        // GetIconInfo creates new bitmaps that the caller must delete. The colour one is null for
        // a black-and-white icon.
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        pictures.push_back(DrawIcon32(icon));
        // Separately loaded icons have different handles, so the drawn pixels are compared.
        EXPECT_TRUE(pictures.back() == DrawIcon32(LoadTrayPicture(resourceId).get())) << resourceId;
    }
    // Matching its own resource wouldn't show that the three pictures can be told apart, so each
    // pair is compared too.
    EXPECT_FALSE(pictures[0] == pictures[1]);
    EXPECT_FALSE(pictures[1] == pictures[2]);
    EXPECT_FALSE(pictures[0] == pictures[2]);
}

TEST_F(OptionsWindowFixture, TimerMenuAndPanelHaveTheirDesignSettings) {
    EXPECT_FALSE(form->Timer.Enabled());
    // The timer's own initial interval, which is not the 250 that the spin edit shows in kLayout.
    EXPECT_EQ(form->Timer.Interval(), 500u);

    HMENU menu = form->PopupMenu.Handle();
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    std::vector<std::string> captions;
    std::vector<UINT> ids;
    for (int i = 0; i < 3; ++i) {
        char text[64] = {};
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        captions.push_back(text);
        ids.push_back(GetMenuItemID(menu, i));
    }
    // Captions and ids are compared in menu order, so swapping two items fails even if each keeps
    // its own id.
    EXPECT_EQ(captions, (std::vector<std::string>{"Show Options", "Visit Velbrook", "Exit"}));
    EXPECT_EQ(ids, (std::vector<UINT>{kIdShowOptions1, kIdVisitVelbrook1, kIdExit1}));

    int edges[4] = {};
    // The message returns the number of parts, while the array has room for four, so additional
    // parts would show up in the result.
    EXPECT_EQ(SendMessageA(form->StatusBar.Handle(), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 1);
    EXPECT_EQ(edges[0], 300);
    // Four characters at most, so 9999 is the largest number that can be typed.
    EXPECT_EQ(SendMessageA(form->SpinEditTimerInterVal.Handle(), EM_GETLIMITTEXT, 0, 0), 4);
}

}  // namespace
