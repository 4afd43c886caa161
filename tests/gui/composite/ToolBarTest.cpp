// The skinned toolbar on a layout file written for the tests: the controls
// it accepts, the sheet's radio group and events for real clicks, the sheet
// scrolling and sizing, the outline expanding and collapsing, and buttons
// added, removed, moved and renamed at run time.
#include "CompositeFixture.h"

#include "gui/composite/ToolBar.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"
#include "platform/user/Input.h"
#include "platform/user/ScrollBarLayout.h"
#include "platform/user/Timer.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The screen position of the parent window. Each drawn part has a colour of its own, so one pixel
// tells which part is there; kBackground has to equal backgroundColor in the templates.
constexpr int kBarX = 200, kBarY = 150;
constexpr COLORREF kFace = RGB(60, 90, 160), kBarArrowFace = RGB(200, 200, 40), kBarTrack = RGB(50, 50, 50),
                   kBarThumb = RGB(240, 180, 40), kBackground = RGB(30, 30, 30);

// The sheet buttons have the size of face.bmp, 60 by 20. Scroll.V is built from skinned arrows and
// a fader, while Scroll.Plain asks for no such controls and so leaves the system's scroll bar in
// use.
constexpr const char* kBarTemplates = R"([general]
dibStandard=face.bmp
dibPressed=face.bmp
dib1=arrow.bmp
dib2=track.bmp
dib3=thumb.bmp

[Dialog.Bar]
controlClass=CZQ_BeautyDialog
options=ZQBDLG_OPT_INIT
backgroundColor=30,30,30

[Button.Sheet]
controlClass=CZQ_UniButton
options=ZQB_OPT_INIT|ZQB_OPT_TEXTCOLOR
placement=0,0,60,20
textColor=255,255,255
pressedColor=255,255,255
mouseOverColor=255,255,255

[Button.Arrow]
controlClass=CZQ_UniButton
options=ZQB_OPT_INIT
flags=ZQB_BITMAP_SIZE
standardButtonDib=dib1
pressedButtonDib=dib1
placement=0,0,16,16

[Fader.Track]
controlClass=CZQ_Fader
options=ZQF_OPT_INIT|ZQF_OPT_BKGDIB|ZQF_OPT_THUMBDIB
flags=ZQF_GADGETFADER
backgroundFaderDib=dib2
thumbFaderDib=dib3
backgroundDIB.placement=0,0,16,100
thumbDIB.placement=0,0,16,11

[Scroll.V]
controlClass=CZQ_ScrollBar
options=ZQSB_OPT_INIT|ZQSB_OPT_CREATEZQCONTROLS|ZQSB_OPT_BUTTONLESS|ZQSB_OPT_BUTTONMORE|ZQSB_OPT_FADERSCROLL
flags=ZQSB_FLAG_USEZQCONTROLS|ZQSB_FLAG_VERTICAL
buttonLess.template=Button.Arrow
buttonLess.style=WS_CHILD|WS_VISIBLE
buttonMore.template=Button.Arrow
buttonMore.style=WS_CHILD|WS_VISIBLE
faderScroll.template=Fader.Track
faderScroll.style=WS_CHILD|WS_VISIBLE

[Scroll.Plain]
controlClass=CZQ_ScrollBar
options=ZQSB_OPT_INIT
)";

// Two groups: A with the children A1 and A2, and B; a fixed button F; the
// scroll bar on the right edge; a static the toolbar does not take.
constexpr const char* kBarLayout = R"([dialog]
name=Bar
template=Dialog.Bar
position=0,0,300,100
controlTemplateFile=templates.ini
buttonStandardTemplate=Button.Sheet

[IDC_A]
create=create
type=CZQ_UniButton
template=Button.Sheet
position=0,0,60,20
style=WS_CHILD|WS_VISIBLE
text=A

[IDC_A1]
create=create
type=CZQ_UniButton
template=Button.Sheet
position=0,0,60,20
style=WS_CHILD|WS_VISIBLE
text=A1

[IDC_A2]
create=create
type=CZQ_UniButton
template=Button.Sheet
position=0,0,60,20
style=WS_CHILD|WS_VISIBLE
text=A2

[IDC_B]
create=create
type=CZQ_UniButton
template=Button.Sheet
position=0,0,60,20
style=WS_CHILD|WS_VISIBLE
text=B

[IDC_FIXED]
create=create
type=CZQ_UniButton
template=Button.Sheet
position=200,70,260,90
style=WS_CHILD|WS_VISIBLE
text=F

[IDC_LABEL]
create=create
type=CZQ_Static
template=Button.Sheet
position=200,40,260,60
style=WS_CHILD|WS_VISIBLE

[IDC_SCROLLBAR_BACK_FORWARD]
create=create
type=CZQ_ScrollBar
template=Scroll.V
position=284,0,300,100
style=WS_CHILD|WS_VISIBLE|SBS_VERT

[TREE_ELEMENTS]
T.01.00=IDC_A
T.01.01=IDC_A1
T.01.02=IDC_A2
T.02.00=IDC_B
)";

// The same toolbar without an outline: the buttons stay where the layout puts them.
std::string FlatLayout()
{
    std::string text = kBarLayout;
    // Cuts from the outline to the end of the text, so the outline must stay the last section of
    // the layout. If a name searched for in these helpers is missing, std::string throws
    // out_of_range and no wrong layout is returned.
    text.erase(text.find("[TREE_ELEMENTS]"));
    // Replaces the first position line after the section's heading. The brackets are part of the
    // search, so IDC_A does not find IDC_A1. A section without a position of its own would change
    // that of the next one.
    const auto place = [&](const char* section, const char* position) {
        const size_t at = text.find(std::string("[") + section + "]");
        const size_t key = text.find("position=", at);
        text.replace(key, text.find('\n', key) - key, std::string("position=") + position);
    };
    place("IDC_A", "0,0,60,20");
    place("IDC_A1", "70,0,130,20");
    place("IDC_A2", "140,0,200,20");
    // Row 200 lies below the toolbar's height of 100, so the sheet has something to scroll.
    place("IDC_B", "0,200,60,220");
    return text;
}

// The flat toolbar with the system's own scroll bar in place of the skinned one.
std::string PlainBarLayout()
{
    std::string text = FlatLayout();
    const std::string skinned = "template=Scroll.V";
    // Changes the first match only, which is enough because a single control uses this template.
    text.replace(text.find(skinned), skinned.size(), "template=Scroll.Plain");
    return text;
}

// Writes the events as text in the order they arrive, so that a test compares both names and
// sequence at once. Scroll positions go to a list of their own and do not disturb comparisons of
// the log.
struct ToolBarRecorder : CZQ_ToolBarListener {
    std::vector<std::string> log;
    bool exactArea = false;
    RECT area{};
    void zqtbButtonPressed(const CZQ_Sender&, const std::string& name, UINT, POINT) override
    {
        log.push_back("pressed " + name);
    }
    void zqtbButtonReleased(const CZQ_Sender&, const std::string& name, UINT, POINT) override
    {
        log.push_back("released " + name);
    }
    void zqtbRightButtonDown(const CZQ_Sender&, const std::string& name, UINT, POINT) override
    {
        log.push_back("right " + name);
    }
    void zqtbScrollBarButtonPressed(const CZQ_Sender&, bool first) override
    {
        log.push_back(first ? "arrow first" : "arrow second");
    }
    void zqtbButtonRemoved(const CZQ_Sender&) override { log.push_back("removed"); }
    void zqtbLabelEditClosed(const CZQ_Sender&, CZQ_LabelDlg* label, CZQ_UniButton* button) override
    {
        // An edit that was kept and belongs to a button reads "label Renamed on button"; a
        // cancelled one has " cancelled" after it.
        log.push_back("label " + std::string(label->GetText()) + (button ? " on button" : "") +
                      ((label->GetState() & ZQLD_STATE_CANCELLED) ? " cancelled" : ""));
    }
    bool zqtbCalcButtonArea(const CZQ_Sender&, RECT* rect) override
    {
        // Returning false leaves the rectangle alone, and the toolbar places the button window
        // itself.
        if (exactArea)
            *rect = area;
        return exactArea;
    }
    void zqtbToolTipNeeded(const CZQ_Sender&, int, const std::string& name) override { log.push_back("tip " + name); }
    std::vector<int> positions;
    void zqtbScrollInfoChanged(const CZQ_Sender&, const SCROLLINFO* info) override { positions.push_back(info->nPos); }
};

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseManualUserClock(900000);
        RegisterSkinnedControlClasses();
        WriteBmp(dir.Path() / "face.bmp", 60, 20, [](int, int) { return kFace; });
        WriteBmp(dir.Path() / "arrow.bmp", 16, 16, [](int, int) { return kBarArrowFace; });
        WriteBmp(dir.Path() / "track.bmp", 16, 100, [](int, int) { return kBarTrack; });
        WriteBmp(dir.Path() / "thumb.bmp", 16, 11, [](int, int) { return kBarThumb; });
        // The three layouts differ in outline and scroll bar but use this one template file, so a
        // single cache entry has to be removed at the end.
        WriteFileText(dir.Path() / "templates.ini", kBarTemplates);
        Write("bar.ini", kBarLayout);
        Write("flat.ini", FlatLayout());
        Write("plain.ini", PlainBarLayout());
    }
    void TearDown() override
    {
        // The toolbar is destroyed while the recorder it reports to still exists, and before the
        // templates of its controls leave the cache.
        bar.reset();
        if (CZQControlTemplateCacheEntry* entry = GetControlTemplate(Folder().c_str(), "templates.ini"))
            RemoveControlTemplate(entry);
    }
    std::string Folder() const { return dir.Path().string() + "/"; }
    void Write(const char* name, const std::string& text)
    {
        WriteFileText(dir.Path() / name, text);
        GetCachedIniFile((Folder() + name).c_str(), true);
    }
    // A sheet-mode toolbar with the scroll bar as fixed control.
    CZQ_ToolBar& Open(const char* layout = "bar.ini", bool sheet = true)
    {
        bar = std::make_unique<CZQ_ToolBar>();
        // A failed creation is only reported, since ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_TRUE(bar->Create(Folder().c_str(), layout, &parent));
        // The qualified name and the cast settle which base's AddListener is called and as which
        // kind of listener the recorder is registered.
        bar->CZQ_ToolBarListenerAccu::AddListener(static_cast<CZQ_ToolBarListener*>(&recorder), 0);
        if (sheet) {
            // Without the sheet flag the toolbar is left as Create made it, and no control is
            // named as fixed.
            bar->SetStyleFlags(ZQTB_STYLE_SHEET);
            bar->SetFixedControls({"IDC_SCROLLBAR_BACK_FORWARD", "IDC_FIXED"});
        }
        PumpMessages();
        return *bar;
    }
    // Gives null for an unknown name and for a control that is no button. Most callers use the
    // result unchecked, so they must pass a button that the layout has.
    CZQ_UniButton* Button(const char* name) { return dynamic_cast<CZQ_UniButton*>(bar->FindControlByName(name)); }
    // A button's rectangle on the sheet (or in its parent).
    RECT InParent(CWnd* window)
    {
        RECT r;
        window->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, window->GetParent()->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Sends a move, a press and a release to the middle of the window in screen coordinates. The
    // middle has to be visible, because the input goes to whatever window lies at that point.
    void Click(CWnd* window)
    {
        RECT r;
        window->GetWindowRect(&r);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        LeftMouse(x, y, 0);
        LeftMouse(x, y, 1);
        LeftMouse(x, y, -1);
        AdvanceClock(1000, 100); // the next click is no double click
    }
    // One digit per button in the order A, A1, A2, B, F: "01000" means that only A1 is checked.
    std::string Checks()
    {
        std::string out;
        for (const char* name : {"IDC_A", "IDC_A1", "IDC_A2", "IDC_B", "IDC_FIXED"})
            out += Button(name)->GetCheck() ? '1' : '0';
        return out;
    }

    TempDir dir;
    RecordingParent parent{kBarX, kBarY, 400, 200};
    std::unique_ptr<CZQ_ToolBar> bar;
    ToolBarRecorder recorder;
};

TEST_F(ToolBarTest, TakesButtonsAndScrollBarsOnlyAndBuildsItsWindows)
{
    CZQ_ToolBar& tb = Open("bar.ini", false);
    EXPECT_EQ(tb.FindControlDesc("IDC_LABEL", nullptr), -1) << "a static section makes nothing";
    EXPECT_EQ(tb.FindControlDesc("TREE_ELEMENTS", nullptr), -1);
    EXPECT_EQ(tb.FindControlByName("IDC_LABEL"), nullptr);
    EXPECT_TRUE(tb.HasAlignmentTree());
    EXPECT_EQ(tb.GetStandardButtonTemplate(), "Button.Sheet");
    CString text;
    tb.GetWindowText(text);
    EXPECT_EQ(std::string(text), "ZQ ToolBarControl");
    tb.GetButtonWindow()->GetWindowText(text);
    EXPECT_EQ(std::string(text), "ZQ ToolBar Button Window");
    EXPECT_EQ(tb.GetSheet()->GetParent(), tb.GetButtonWindow());
    auto* scroll = dynamic_cast<CZQ_ScrollBar*>(tb.FindControlByName("IDC_SCROLLBAR_BACK_FORWARD"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(tb.IsFixedControl(scroll));
    // The arrows are windows of their own inside the scroll bar, and they count as fixed along
    // with it.
    EXPECT_TRUE(tb.IsFixedControl(scroll->GetSubControl(CZQ_ScrollBar::kLessButton, false)));
    EXPECT_TRUE(tb.IsFixedControl(scroll->GetSubControl(CZQ_ScrollBar::kMoreButton, false)));
    EXPECT_FALSE(tb.IsFixedControl(Button("IDC_FIXED"))) << "named fixed only in sheet mode";
    EXPECT_EQ(tb.GetScrollBar(), nullptr) << "outside sheet mode";
    const RECT empty{}, sheet = tb.GetSheetRect();
    EXPECT_TRUE(EqualRect(&empty, &sheet));

    // The same object is tried twice, first without a parent and then with a layout file that does
    // not exist; neither attempt may succeed.
    CZQ_ToolBar refused;
    EXPECT_FALSE(refused.Create(Folder().c_str(), "bar.ini", nullptr));
    EXPECT_FALSE(refused.Create(Folder().c_str(), "missing.ini", &parent));
}

TEST_F(ToolBarTest, SheetButtonsFormARadioGroupAndReportTheirNames)
{
    CZQ_ToolBar& tb = Open("flat.ini");
    ASSERT_EQ(Button("IDC_A")->GetParent(), tb.GetSheet());
    ASSERT_EQ(Button("IDC_FIXED")->GetParent(), &tb) << "a fixed button stays on the toolbar";
    struct Step {
        const char* button;
        const char* checks; // A A1 A2 B F
    } steps[] = {
        {"IDC_A1", "01000"},
        {"IDC_A1", "01000"}, // the selected button stays checked
        {"IDC_A", "10000"},
        {"IDC_FIXED", "10000"}, // a fixed button changes no check
    };
    // Clears the fixed button first, so that the last digit in the steps starts at 0 and would
    // show a change made by a click.
    Button("IDC_FIXED")->SetCheck(0, true);
    for (const Step& s : steps) {
        recorder.log.clear();
        Click(Button(s.button));
        EXPECT_EQ(Checks(), s.checks) << s.button;
        EXPECT_EQ(recorder.log,
                  (std::vector<std::string>{std::string("pressed ") + s.button, std::string("released ") + s.button}))
            << s.button;
    }
    // The selection is an index into the control descriptions. It still names A after the click on
    // F, because fixed buttons take no part in the group.
    EXPECT_EQ(tb.GetSelectedButton(), tb.FindControlDesc("IDC_A", nullptr));

    Button("IDC_FIXED")->SetCheck(1, true);
    Click(Button("IDC_A2"));
    EXPECT_EQ(Checks(), "00100") << "another sheet button unchecks the fixed ones too";
    // Selecting from code changes the checks in the same way as a click.
    EXPECT_TRUE(tb.SelectButton(Button("IDC_B")));
    EXPECT_EQ(Checks(), "00010");

    recorder.log.clear();
    RECT r;
    Button("IDC_A")->GetWindowRect(&r);
    // The log holds one entry for the press and the release together, so the right button is
    // reported once per click.
    InjectMouseButton(MouseButton::Right, true, r.left + 3, r.top + 3);
    InjectMouseButton(MouseButton::Right, false, r.left + 3, r.top + 3);
    PumpMessages();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"right IDC_A"});
}

TEST_F(ToolBarTest, OutsideSheetModePressesHaveNoNameAndReleasesAreSilent)
{
    Open("flat.ini", false);
    Click(Button("IDC_A1"));
    // A complete click leaves one entry, the press with the placeholder name; the release adds
    // nothing.
    EXPECT_EQ(recorder.log, std::vector<std::string>{std::string("pressed ") + ZQTB_NO_BUTTON_NAME});
    EXPECT_FALSE(bar->SelectButton(Button("IDC_A1")));
}

TEST_F(ToolBarTest, ScrollBarArrowsReportThemselvesOnRelease)
{
    CZQ_ToolBar& tb = Open("flat.ini");
    CZQ_ScrollBar* scroll = tb.GetScrollBar();
    ASSERT_NE(scroll, nullptr);
    // The range is 0 to 100 with a page of 10, and position 50 leaves room for a step either way.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 50, 0};
    scroll->SetScrollInfo(&info, TRUE);
    for (bool first : {true, false}) {
        recorder.log.clear();
        Click(scroll->GetSubControl(first ? CZQ_ScrollBar::kLessButton : CZQ_ScrollBar::kMoreButton, false));
        // The arrow is reported between the press and the release. Neither of those has a button's
        // name: the press carries the placeholder, the release an empty text.
        EXPECT_EQ(recorder.log, (std::vector<std::string>{std::string("pressed ") + ZQTB_NO_BUTTON_NAME,
                                                          first ? "arrow first" : "arrow second", "released "}));
    }
}

// The system's scroll bar clicked and dragged: its arrows report as the
// skinned arrows do, a click on its track and a drag of its thumb report
// the bar's new position, which the toolbar has set.
TEST_F(ToolBarTest, AnUnskinnedScrollBarReportsItsArrowsAndPositions)
{
    CZQ_ToolBar& tb = Open("plain.ini");
    CZQ_ScrollBar* scroll = tb.GetScrollBar();
    ASSERT_NE(scroll, nullptr);
    ASSERT_FALSE(scroll->IsSkinned());
    // With a range of 0 to 100 and a page of 30 the last position is 100 - 30 + 1 = 71. The checks
    // below depend on this number.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 30, 50, 0};
    scroll->SetScrollInfo(&info, TRUE);
    RECT r;
    scroll->GetWindowRect(&r);
    const int x = (r.left + r.right) / 2;
    const auto press = [&](int y) {
        LeftMouse(x, y, 0);
        LeftMouse(x, y, 1);
        LeftMouse(x, y, -1);
        AdvanceClock(1000, 100);
    };
    // Four pixels from either end lies on an arrow. These clicks log the arrows alone, without the
    // pressed and released entries that the skinned arrows give.
    press(r.top + 4);
    press(r.bottom - 4);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"arrow first", "arrow second"}));
    EXPECT_TRUE(recorder.positions.empty()) << "the owner moves the bar after an arrow step";

    tev::user::ScrollBarLayout drawn;
    drawn.rect = r;
    (void)scroll->GetScrollInfo(&drawn.info, SIF_ALL);
    // Computes where the thumb is drawn at position 50, counted from the top of the bar. One pixel
    // past its end is on the track, so the click asks for a page: 50 + 30 = 80, which is cut to
    // 71.
    const auto [belowStart, belowSize] = drawn.Thumb(50);
    press(r.top + belowStart + belowSize + 1);
    EXPECT_EQ(recorder.positions, std::vector<int>{71}) << "a page below the thumb, no further than the last page";
    EXPECT_EQ(scroll->GetScrollPos(), 71);

    recorder.positions.clear();
    // The page click moved the bar, so the thumb's place is computed anew for 71 before it is
    // grabbed in the middle.
    drawn.info.nPos = 71;
    const auto [thumbStart, thumbSize] = drawn.Thumb(71);
    const int thumb = r.top + thumbStart + thumbSize / 2;
    LeftMouse(x, thumb, 0);
    LeftMouse(x, thumb, 1);
    // Drags upwards in steps of 10 pixels and on past the top of the bar, so that the thumb
    // reaches position 0 whatever its size. The button is released out there.
    for (int y = thumb; y > r.top - 40; y -= 10)
        LeftMouse(x, y, 0);
    LeftMouse(x, r.top - 40, -1);
    ASSERT_FALSE(recorder.positions.empty()) << "the thumb follows the drag";
    EXPECT_EQ(recorder.positions.back(), 0);
    // Read backwards the positions must rise, which means that the bar did not jump down at any
    // time during the drag upwards.
    EXPECT_TRUE(std::is_sorted(recorder.positions.rbegin(), recorder.positions.rend()));
    EXPECT_EQ(scroll->GetScrollPos(), 0);
}

// The wheel turned over the toolbar, from the focus on a sheet button,
// steps it as its arrows do, a notch a step; over another window it goes
// on to the parent.
TEST_F(ToolBarTest, TheWheelOverTheToolBarStepsLikeItsArrows)
{
    CZQ_ToolBar& tb = Open("plain.ini");
    Button("IDC_A")->SetFocus();
    RECT r;
    Button("IDC_A")->GetWindowRect(&r);
    const auto wheel = [&](int delta, int x, int y) {
        InjectMouseWheel(delta, false, x, y);
        PumpMessages();
    };
    // Limits what the parent records to wheel messages, so that its list can be checked for being
    // empty.
    parent.logged = {WM_MOUSEWHEEL};
    // A notch is 120. The first turn gives one step up, -240 gives two steps down, and the two
    // halves of 60 add up to one more step up: four entries in all.
    for (int delta : {120, -240, 60, 60})
        wheel(delta, r.left + 5, r.top + 5);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"arrow first", "arrow second", "arrow second", "arrow first"}));
    EXPECT_TRUE(parent.messages.empty()) << "the toolbar keeps the turns it used";
    recorder.log.clear();
    RECT window;
    tb.GetWindowRect(&window);
    // Twenty pixels right of the toolbar, while the focus is still on its button: the place of the
    // pointer decides, not the focus.
    wheel(120, window.right + 20, window.top + 5);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(parent.messages.size(), 1u) << "the parent has the turn";
}

TEST_F(ToolBarTest, SheetScrollsWithinItsButtonWindow)
{
    CZQ_ToolBar& tb = Open("flat.ini");
    RECT sheet = tb.GetSheetRect(), window = tb.GetButtonWindowRect();
    // B lies at 200..220: the sheet is 10 pixels taller below it.
    EXPECT_EQ(sheet.bottom - sheet.top, 230);
    EXPECT_EQ(window.bottom - window.top, 100);
    EXPECT_EQ(window.right - window.left, 300 - 16) << "the scroll bar keeps its place on the right";
    struct Case {
        int dy;
        // The lowest offset is 100 - 230 = -130 and the highest 0. From -50 a move by -500 stops
        // at -130, 40 more gives -90, 500 stops at 0, and -130 just reaches the end again.
        int offset;
    } cases[] = {{-50, -50}, {-500, -130}, {40, -90}, {500, 0}, {-130, -130}};
    for (const Case& c : cases) {
        tb.ScrollSheet(0, c.dy);
        EXPECT_EQ(tb.GetScrollOffset(false), c.offset) << c.dy;
        EXPECT_EQ(tb.GetSheetRect().top - tb.GetButtonWindowRect().top, c.offset);
    }
    // At offset -130 button B stands at 70 to 90 in the window, and the buttons of the first row
    // are out of sight above it.
    EXPECT_EQ(tb.GetFirstVisibleButton(false), Button("IDC_B"));
    tb.ScrollSheet(0, 500);
    // A, A1 and A2 all start at row 0, so they tie vertically. Horizontally A and B both start at
    // column 0, and B is the later.
    EXPECT_EQ(tb.GetFirstVisibleButton(false), Button("IDC_A2")) << "the later one of a tie";
    EXPECT_EQ(tb.GetFirstVisibleButton(true), Button("IDC_B")) << "the last one across the left edge";

    // The toolbar grows while scrolled to the end: the sheet follows the bottom edge.
    tb.ScrollSheet(0, -500);
    tb.SetWindowPos(nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    // The end of the sheet now needs an offset of -80 where it was -130. Without the correction 50
    // empty rows would show below the sheet.
    EXPECT_EQ(tb.GetScrollOffset(false), 150 - 230);

    // From here on the recorder answers with its own rectangle, given in the toolbar's client
    // coordinates, which is why the result is converted before it is compared.
    recorder.exactArea = true;
    recorder.area = RECT{5, 6, 105, 56};
    tb.LayoutSheet();
    RECT placed = tb.GetButtonWindowRect();
    tb.ScreenToClient(&placed);
    EXPECT_TRUE(EqualRect(&placed, &recorder.area)) << "the listener places the button window";
}

TEST_F(ToolBarTest, SheetWithoutButtonsHasTheClientSize)
{
    CZQ_ToolBar& tb = Open("flat.ini");
    // With false the button goes at once, so asking for IDC_A again right after the loop is
    // refused. IDC_LABEL is refused because no control was made for it.
    for (const char* name : {"IDC_A", "IDC_A1", "IDC_A2", "IDC_B"})
        EXPECT_TRUE(tb.RemoveButton(name, false));
    EXPECT_FALSE(tb.RemoveButton("IDC_A", false));
    EXPECT_FALSE(tb.RemoveButton("IDC_LABEL", false));
    const RECT sheet = tb.GetSheetRect();
    RECT client;
    tb.GetClientRect(&client);
    // With no buttons to measure, the sheet takes the full client area, including the strip where
    // the scroll bar stands.
    EXPECT_EQ(sheet.right - sheet.left, client.right);
    EXPECT_EQ(sheet.bottom - sheet.top, client.bottom);
}

TEST_F(ToolBarTest, PressingAGroupExpandsAndCollapsesTheOutline)
{
    Open();
    const auto top = [&](const char* name) { return InParent(Button(name)).top; };
    EXPECT_EQ(top("IDC_A"), 0);
    EXPECT_EQ(top("IDC_B"), 20);
    // Only the bottom edge is checked: at 0 or less the whole button is above the sheet's visible
    // part, wherever exactly it waits.
    EXPECT_LE(InParent(Button("IDC_A1")).bottom, 0) << "collapsed children wait above the sheet";

    Click(Button("IDC_A"));
    // The rows are 20 high, so the open group has A at 0, A1 at 20 and A2 at 40, and pushes B from
    // 20 to 60.
    EXPECT_EQ(top("IDC_A1"), 20);
    EXPECT_EQ(InParent(Button("IDC_A1")).left, 10) << "one level in";
    EXPECT_EQ(top("IDC_A2"), 40);
    EXPECT_EQ(top("IDC_B"), 60);
    EXPECT_EQ(recorder.log.front(), "pressed IDC_A");

    Click(Button("IDC_A"));
    EXPECT_EQ(top("IDC_B"), 20) << "the following group moves up again";
    EXPECT_LE(InParent(Button("IDC_A2")).bottom, 0);
    // The second click closes the group but does not uncheck its button, as the radio group keeps
    // the selected one checked.
    EXPECT_EQ(Button("IDC_A")->GetCheck(), 1);

    // Neighbours are looked for on the same level of the outline, so the one after A is B and not
    // its child A1. An empty name means that there is none in that direction.
    EXPECT_EQ(bar->GetNeighbourButtonName("IDC_A", true), "IDC_B");
    EXPECT_EQ(bar->GetNeighbourButtonName("IDC_A", false), "");
    // Moving A forward exchanges the two groups and places them at once, without a separate call
    // to apply the layout.
    bar->MoveButton("IDC_A", true);
    EXPECT_EQ(top("IDC_B"), 0);
    EXPECT_EQ(top("IDC_A"), 20);
    EXPECT_EQ(bar->GetNeighbourButtonName("IDC_B", true), "IDC_A");
}

// The members of a collapsed group wait above the sheet and the sheet keeps
// their room, so a short toolbar scrolls over all of them.
TEST_F(ToolBarTest, TheSheetCountsTheButtonsOfCollapsedGroups)
{
    CZQ_ToolBar& tb = Open();
    tb.SetWindowPos(nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER); // smaller than its buttons both ways
    tb.LayoutSheet();
    // The start values lie far outside any real position, so the first button replaces all four
    // and the loop ends with the rectangle around all buttons, hidden ones included.
    int left = 66666, top = 66666, right = -66666, bottom = -66666;
    for (const char* name : {"IDC_A", "IDC_A1", "IDC_A2", "IDC_B"}) {
        const RECT r = InParent(Button(name));
        left = std::min<int>(left, r.left);
        top = std::min<int>(top, r.top);
        right = std::max<int>(right, r.right);
        bottom = std::max<int>(bottom, r.bottom);
    }
    ASSERT_LT(top, 0) << "collapsed children wait above the sheet";
    const RECT sheet = tb.GetSheetRect();
    // The height runs from the topmost waiting child, at a negative row, to the bottom of B with
    // 10 pixels added; the width has 1 added. The toolbar of 10 by 10 is too small to decide
    // either size.
    EXPECT_EQ(sheet.bottom - sheet.top, bottom + 10 - top);
    EXPECT_EQ(sheet.right - sheet.left, right - left + 1);
}

TEST_F(ToolBarTest, AddedButtonsTakeTheOutlinesSizeAndRemovalsWaitForTheTimer)
{
    CZQ_ToolBar& tb = Open();
    // The new button goes to the end of the top level, after B, as the neighbour check below
    // shows. It has its size immediately but its place only after ApplyLayout.
    CZQ_UniButton* added = tb.AddButton("New", "IDC_NEW", nullptr);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetParent(), tb.GetSheet());
    RECT r = InParent(added);
    EXPECT_EQ(r.right - r.left, 60) << "sized like the button before it";
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(tb.GetNeighbourButtonName("IDC_B", true), "IDC_NEW");
    tb.ApplyLayout(300, 100);
    // A and B take the rows at 0 and 20, as the group of A is closed, so the new button comes at
    // 40.
    EXPECT_EQ(InParent(added).top, 40) << "placed at the next application of the layout";
    EXPECT_EQ(tb.AddButton("Again", "IDC_NEW", nullptr), nullptr) << "one control per name";

    Click(added);
    EXPECT_EQ(recorder.log.back(), "released IDC_NEW");

    recorder.log.clear();
    // Two delayed removals in a row: the second takes the place of the first, so only IDC_NEW is
    // destroyed when the timer fires, with a single "removed" event. The outline loses both
    // elements all the same, and A1 has no neighbour after it although the control IDC_A2 still
    // exists.
    EXPECT_TRUE(tb.RemoveButton("IDC_A2", true));
    EXPECT_TRUE(tb.RemoveButton("IDC_NEW", true));
    EXPECT_NE(tb.FindControlByName("IDC_A2"), nullptr) << "nothing goes before the timer";
    AdvanceClock(60);
    EXPECT_NE(tb.FindControlByName("IDC_A2"), nullptr) << "the first request was replaced";
    EXPECT_EQ(tb.FindControlByName("IDC_NEW"), nullptr);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"removed"});
    EXPECT_EQ(tb.GetNeighbourButtonName("IDC_A1", true), "") << "both elements left the outline";
    EXPECT_EQ(tb.GetNeighbourButtonName("IDC_B", true), "");

    // Created without the sheet flag, so there is no sheet to take a new button and AddButton
    // returns null.
    CZQ_ToolBar flat;
    ASSERT_TRUE(flat.Create(Folder().c_str(), "flat.ini", &parent));
    EXPECT_EQ(flat.AddButton("X", "IDC_X", nullptr), nullptr) << "outside sheet mode";
}

TEST_F(ToolBarTest, LabelEditingReportsTheEditedText)
{
    CZQ_ToolBar& tb = Open("flat.ini");
    EXPECT_EQ(tb.EditButtonLabel("IDC_SCROLLBAR_BACK_FORWARD"), nullptr) << "not a button";
    CZQ_LabelDlg* label = tb.EditButtonLabel("IDC_A1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText()), "A1");
    // Sets the text directly in the edit field. Closing with false counts as keeping it, since the
    // entry below has no " cancelled" at its end.
    label->GetEdit()->SetWindowText("Renamed");
    label->Close(false);
    PumpMessages();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"label Renamed on button"});
}

TEST_F(ToolBarTest, RestingOnASheetButtonAsksForItsTip)
{
    CZQ_ToolBar& tb = Open("flat.ini");
    tb.EnableSheetToolTips(true);
    RECT r;
    Button("IDC_A1")->GetWindowRect(&r);
    InjectMouseMove(r.left + 5, r.top + 5);
    // The move has to be handled before the clock advances, so that the waiting time starts with
    // the pointer on the button. 20 ms more than the delay make sure that it has run out.
    Pump();
    AdvanceClock(CZQ_ButtonSheet::kHoverDelayMs + 20);
    Pump();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"tip IDC_A1"});
}

TEST_F(ToolBarTest, RendersButtonsSheetAndScrollBar)
{
    Open("flat.ini");
    Click(Button("IDC_A1"));
    PumpMessages();
    const std::string png = (dir.Path() / "toolbar.png").string();
    ASSERT_TRUE(WriteScreenPng(png.c_str(), RECT{kBarX, kBarY, kBarX + 400, kBarY + 200}));
    // Copies the picture to the folder named by the variable, if it is set, and replaces one from
    // an earlier run.
    if (const char* keep = std::getenv("TEV_KEEP_PNG"))
        std::filesystem::copy_file(png, std::string(keep) + "/toolbar.png",
                                   std::filesystem::copy_options::overwrite_existing);
    // Column 5 lies on A, and column 290 on the bar, which covers 284 to 300, within its arrow of
    // 16 rows. The point 150, 50 is below A2, which ends at row 20, and left of F, which starts at
    // column 200, so the bare sheet shows there.
    EXPECT_EQ(PixelAt(kBarX + 5, kBarY + 5), kFace);
    EXPECT_EQ(PixelAt(kBarX + 290, kBarY + 5), kBarArrowFace) << "the upper arrow";
    EXPECT_EQ(PixelAt(kBarX + 150, kBarY + 50), kBackground) << "the sheet shows the dialog's colour";
}

} // namespace
