// The scroll view on a layout with a canvas and two bars: which bars show
// and which rule set applies for canvas and content sizes, the bars moving
// the content, the content's own moves held inside the canvas, the content
// following a growing canvas, and content exchange.
#include "CompositeFixture.h"

#include "gui/composite/ScrollView.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/SkinIni.h"
#include "platform/user/Timer.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace tev::test;

namespace {

// The screen position of the parent window, which the pixel checks start from. The canvas colour
// has to equal backgroundColor in the templates below.
constexpr int kViewX = 100, kViewY = 100;
constexpr COLORREF kCanvas = RGB(30, 30, 30), kContent = RGB(40, 160, 90), kViewTrack = RGB(50, 50, 50),
                   kViewArrowFace = RGB(200, 200, 40);

// The placements of the arrow, track and thumb match the sizes of the bitmaps written in SetUp.
// The vertical bar is built from skinned buttons and a fader, which DragVerticalBar needs; the
// horizontal one has no such parts.
constexpr const char* kViewTemplates = R"([general]
dibStandard=arrow.bmp
dibPressed=arrow.bmp
dib2=track.bmp
dib3=thumb.bmp

[Dialog.View]
controlClass=CZQ_BeautyDialog
options=ZQBDLG_OPT_INIT
flags=ZQBDLG_FLG_CUSTOMBKGND|ZQBDLG_FLG_SOLIDERASEBKGND
backgroundColor=30,30,30

[Button.Arrow]
controlClass=CZQ_UniButton
options=ZQB_OPT_INIT
flags=ZQB_BITMAP_SIZE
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

[Scroll.H]
controlClass=CZQ_ScrollBar
options=ZQSB_OPT_INIT
flags=ZQSB_FLAG_HORIZONTAL
)";

// The canvas leaves 16 pixels on the right for the vertical bar and 16 at
// the bottom for the horizontal one, in the rule sets that show them.
constexpr const char* kViewLayout = R"([dialog]
template=Dialog.View
position=0,0,200,150
controlTemplateFile=templates.ini

[IDC_CANVAS]
create=create
type=unknown
template=Button.Arrow
position=0,0,184,134
style=WS_CHILD|WS_VISIBLE

[IDC_VBAR]
create=create
type=CZQ_ScrollBar
template=Scroll.V
position=184,0,200,134
style=WS_CHILD|WS_VISIBLE|SBS_VERT

[IDC_HBAR]
create=create
type=CZQ_ScrollBar
template=Scroll.H
position=0,134,184,150
style=WS_CHILD|WS_VISIBLE

[ALIGNMENT1]
canvas=IDC_CANVAS,0,ZQGUI_LEFT,ZQGUI_TOP,ZQGUI_RIGHT,ZQGUI_BOTTOM,ZQGUI_SIZEX|ZQGUI_SIZEY,0,0,16,16

[ALIGNMENT2]
canvas=IDC_CANVAS,0,ZQGUI_LEFT,ZQGUI_TOP,ZQGUI_RIGHT,ZQGUI_BOTTOM,ZQGUI_SIZEX|ZQGUI_SIZEY,0,0,16,0

[ALIGNMENT3]
canvas=IDC_CANVAS,0,ZQGUI_LEFT,ZQGUI_TOP,ZQGUI_RIGHT,ZQGUI_BOTTOM,ZQGUI_SIZEX|ZQGUI_SIZEY,0,0,0,16

[ALIGNMENT4]
canvas=IDC_CANVAS,0,ZQGUI_LEFT,ZQGUI_TOP,ZQGUI_RIGHT,ZQGUI_BOTTOM,ZQGUI_SIZEX|ZQGUI_SIZEY,0,0,0,0
)";

// A skinned dialog of one colour, made a child of the test window.
class Content : public CZQ_BeautyDialog {
public:
    // The template gives no size, so the last call sets it. The dialog starts on the given parent,
    // and SetContent later moves it to the canvas.
    Content(CWnd* parent, int width, int height)
    {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE;
        CreateIndirect(t, parent);
        SetBackgroundColor(kContent);
        ModifyDialogFlags(ZQBDLG_FLG_CUSTOMBKGND | ZQBDLG_FLG_SOLIDERASEBKGND, false);
        SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseManualUserClock(950000);
        // The layout names its controls by class, so the classes are registered before a test
        // loads it.
        RegisterSkinnedControlClasses();
        WriteBmp(dir.Path() / "arrow.bmp", 16, 16, [](int, int) { return kViewArrowFace; });
        WriteBmp(dir.Path() / "track.bmp", 16, 100, [](int, int) { return kViewTrack; });
        WriteBmp(dir.Path() / "thumb.bmp", 16, 11, [](int, int) { return RGB(240, 180, 40); });
        WriteFileText(dir.Path() / "templates.ini", kViewTemplates);
        WriteFileText(dir.Path() / "view.ini", kViewLayout);
        GetCachedIniFile((dir.Path() / "view.ini").c_str(), true);
    }
    void TearDown() override
    {
        // The view goes before the cache entry of its templates, so that its controls do not
        // outlive what they were made from. The entry is looked up by the folder with a closing
        // slash and the file name.
        view.reset();
        if (CZQControlTemplateCacheEntry* entry = GetControlTemplate((dir.Path().string() + "/").c_str(),
                                                                     "templates.ini"))
            RemoveControlTemplate(entry);
    }
    CZQ_ScrollView& Open()
    {
        view = std::make_unique<CZQ_ScrollView>(&parent);
        // An ASSERT macro returns without a value and can't be used in a function that returns a
        // reference, so a failed load is reported here and the test goes on.
        EXPECT_TRUE(view->LoadLayout({(dir.Path() / "view.ini").string(), nullptr}));
        return *view;
    }
    // Gives the window's rectangle in the canvas's client coordinates, whatever its parent is.
    // Content scrolled down by 60 has a top of -60.
    RECT InCanvas(CWnd* window)
    {
        RECT r;
        window->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, view->GetCanvas().m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static void Resize(CWnd& window, int width, int height)
    {
        window.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Moves the skinned vertical bar to a scroll position, as a drag of its thumb does.
    void DragVerticalBar(int position)
    {
        // The fader counts against the scroll position: its maximum is the top of the content, and
        // position 60 is the maximum less 60. The view must be loaded, since the bar and its fader
        // are used without a check.
        CZQ_Fader* fader = view->GetVerticalBar()->GetFader();
        fader->SetPos(fader->GetMaxValue() - position, FALSE, TRUE);
    }

    TempDir dir;
    RecordingParent parent{kViewX, kViewY, 300, 250};
    std::unique_ptr<CZQ_ScrollView> view;
};

TEST_F(ScrollViewTest, BarsAndRuleSetFollowCanvasAndContentSizes)
{
    // The canvas has 184 by 134 pixels beside both bars. Content of 100 by 100 fits, 150 by 300 is
    // only too high, 300 by 100 only too wide, and 300 by 300 exceeds it both ways.
    struct Case {
        int width, height;
        bool horizontal, vertical;
        int ruleSet;
    } cases[] = {
        {100, 100, false, false, kScrollViewNoBar},
        {150, 300, false, true, kScrollViewVerticalBar},
        {300, 100, true, false, kScrollViewHorizontalBar},
        {300, 300, true, true, kScrollViewBothBars},
    };
    for (const Case& c : cases) {
        CZQ_ScrollView& v = Open();
        ASSERT_NE(v.GetVerticalBar(), nullptr);
        ASSERT_NE(v.GetHorizontalBar(), nullptr);
        // Starts small enough to need no bar, so that the bars checked below come from the resize
        // alone.
        Content content(&parent, 10, 10);
        ASSERT_TRUE(v.SetContent(&content));
        EXPECT_EQ(content.GetParent(), &v.GetCanvas());
        Resize(content, c.width, c.height); // the content's size event updates the bars
        EXPECT_EQ(v.GetHorizontalBar()->IsScrollBarVisible(), c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(v.GetVerticalBar()->IsScrollBarVisible(), c.vertical) << c.width << "x" << c.height;
        EXPECT_EQ(v.GetLayoutManager()->GetCurrentSet(), c.ruleSet) << c.width << "x" << c.height;
        if (c.vertical) {
            SCROLLINFO info{.cbSize = sizeof(SCROLLINFO), .fMask = SIF_ALL};
            v.GetVerticalBar()->GetScrollInfo(&info, SIF_ALL);
            EXPECT_EQ(info.nMax, c.height);
            // With only the vertical bar the canvas grows from 134 to 150 afterwards, but the page
            // keeps the height from before that change.
            EXPECT_EQ(info.nPage, 134u) << "the canvas height when the bars were decided";
            EXPECT_EQ(info.nPos, 0);
        }
        // The content is local to the loop, so the view lets go of it before it is destroyed. The
        // view is dropped as well, and each case starts from a fresh layout.
        v.SetContent(nullptr);
        view.reset();
    }
}

TEST_F(ScrollViewTest, TheBarMovesTheContentAndTheContentStaysInsideTheCanvas)
{
    CZQ_ScrollView& v = Open();
    Content content(&parent, 150, 300);
    ASSERT_TRUE(v.SetContent(&content));
    v.UpdateScrollBars(true);
    RECT canvas;
    v.GetCanvas().GetClientRect(&canvas);
    ASSERT_EQ(canvas.bottom, 150) << "rule set 1 gives the canvas the full height";

    DragVerticalBar(60);
    EXPECT_EQ(InCanvas(&content).top, -60);
    EXPECT_EQ(InCanvas(&content).left, 0);

    // The content's own moves are held so that it covers the canvas.
    struct Case {
        // The canvas is 184 by 150 here and the content 150 by 300. A top of -1000 is held at 150
        // - 300 = -150, and 30 at 0, while -70 lies between the two and stays. The content is
        // narrower than the canvas, so its left edge is held at 0 from either side.
        int x, y;
        int left, top;
    } cases[] = {{-40, -1000, 0, 150 - 300}, {20, 30, 0, 0}, {0, -70, 0, -70}};
    for (const Case& c : cases) {
        content.SetWindowPos(nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_EQ(InCanvas(&content).left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(InCanvas(&content).top, c.top) << c.x << "," << c.y;
    }
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO), .fMask = SIF_ALL};
    v.GetVerticalBar()->GetScrollInfo(&info, SIF_ALL);
    // The last case left the content's top at -70, which is scroll position 70.
    EXPECT_EQ(info.nPos, 70) << "a move of the content updates the bar";
    v.SetContent(nullptr);
}

TEST_F(ScrollViewTest, ContentScrolledToTheEndFollowsAGrowingCanvas)
{
    CZQ_ScrollView& v = Open();
    Content content(&parent, 150, 300);
    ASSERT_TRUE(v.SetContent(&content));
    v.UpdateScrollBars(true);
    // 150 is the end of the way, 300 - 150, so the content's bottom edge meets that of the canvas.
    DragVerticalBar(150);
    ASSERT_EQ(InCanvas(&content).bottom, 150);
    Resize(v, 200, 200);
    RECT canvas;
    v.GetCanvas().GetClientRect(&canvas);
    ASSERT_EQ(canvas.bottom, 200);
    EXPECT_EQ(InCanvas(&content).bottom, 200) << "no empty band below the content";
    // The canvas is now 200 high, so the content has moved down to 200 - 300 = -100. Had it stayed
    // at -150, the lowest 50 pixels of the canvas would be bare.
    EXPECT_EQ(InCanvas(&content).top, -100);
    v.SetContent(nullptr);
}

TEST_F(ScrollViewTest, ReplacedContentStaysAliveAndIsNoLongerFollowed)
{
    CZQ_ScrollView& v = Open();
    // Both dialogs belong to the test, and the view only refers to them. This is why the first can
    // still be used after the second has taken its place.
    Content first(&parent, 150, 300), second(&parent, 90, 90);
    ASSERT_TRUE(v.SetContent(&first));
    ASSERT_TRUE(v.SetContent(&second));
    Resize(second, 100, 100);
    EXPECT_EQ(v.GetLayoutManager()->GetCurrentSet(), kScrollViewNoBar);
    EXPECT_TRUE(::IsWindow(first.m_hWnd));
    first.SetWindowPos(nullptr, -20, -500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // As content of this view it would have been held at 150 - 300 = -150.
    EXPECT_EQ(InCanvas(&first).top, -500) << "its position requests are no longer held";
    Resize(first, 400, 400);
    EXPECT_EQ(v.GetLayoutManager()->GetCurrentSet(), kScrollViewNoBar) << "its size events are ignored";
    // Taking the content away returns false although it works; the check after it shows that no
    // content is left.
    EXPECT_FALSE(v.SetContent(nullptr));
    EXPECT_EQ(v.GetContent(), nullptr);
}

TEST_F(ScrollViewTest, WithoutLayoutOrCanvasNothingIsScrolled)
{
    CZQ_ScrollView missing(&parent);
    // No such file was written. The failed load leaves the view without bars and canvas, and the
    // calls that follow have to cope with that: SetContent refuses, and the content keeps its
    // parent.
    EXPECT_FALSE(missing.LoadLayout({(dir.Path() / "none.ini").string(), nullptr}));
    EXPECT_EQ(missing.GetVerticalBar(), nullptr);
    Content content(&parent, 150, 300);
    EXPECT_FALSE(missing.SetContent(&content)) << "no canvas to put it on";
    missing.UpdateScrollBars(true);
    EXPECT_EQ(content.GetParent(), &parent);
}

TEST_F(ScrollViewTest, RendersCanvasContentAndBar)
{
    CZQ_ScrollView& v = Open();
    Content content(&parent, 150, 300);
    ASSERT_TRUE(v.SetContent(&content));
    v.UpdateScrollBars(true);
    DragVerticalBar(40);
    PumpMessages();
    const std::string png = (dir.Path() / "scrollview.png").string();
    ASSERT_TRUE(WriteScreenPng(png.c_str(), RECT{kViewX, kViewY, kViewX + 300, kViewY + 250}));
    // The variable names a folder that receives a copy of the picture for looking at. Overwriting
    // lets the test run repeatedly with the same folder.
    if (const char* keep = std::getenv("TEV_KEEP_PNG"))
        std::filesystem::copy_file(png, std::string(keep) + "/scrollview.png",
                                   std::filesystem::copy_options::overwrite_existing);
    // Across the view the content covers 0 to 150, the bare canvas 150 to 184 and the bar 184 to
    // 200, so 50, 170 and 190 fall into one each. Scrolled by 40, the content reaches from -40 to
    // 260 and still covers row 50.
    EXPECT_EQ(PixelAt(kViewX + 50, kViewY + 50), kContent);
    EXPECT_EQ(PixelAt(kViewX + 170, kViewY + 50), kCanvas) << "the canvas right of the narrower content";
    EXPECT_EQ(PixelAt(kViewX + 190, kViewY + 5), kViewArrowFace) << "the upper arrow of the vertical bar";
    v.SetContent(nullptr);
}

} // namespace
