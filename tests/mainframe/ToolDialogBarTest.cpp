// The skinned bars of the main window: the picture's bands, their slices
// stretched over the bar and drawn, skin rectangles scaled with the bar, the
// work display's triangle and text, and the top bar's layout files.
#include "mainframe/MainFrameAccess.h"
#include "mainframe/ToolDialogBar.h"

#include "KeptServiceTables.h"
#include "WindowScreenshot.h"

#include "audio/SampleBase.h"

#include "gui/core/DIB.h"
#include "listeners/TransportServices.h"
#include "platform/user/Styles.h"
#include "shell/CommonSkin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Compares the bars' pure functions, which fit, slice and scale, with worked numbers, and paints
// real bar windows whose pixels are read back from the composed screen. The window tests share one
// picture of three colour bands, so a pixel's colour tells which rows of the picture reached that
// place. A window test creates the bar, hands it the skin and then reads the result; where the bar
// has a status area, that is switched on before the skin is set. Tests that replace transport
// services declare a KeptServiceTables first.
TEST(BarBands, BandsThatDoNotFitThePictureAreOff)
{
    // Width and height are judged apart: 11 columns cannot hold 6 + 6, yet the 4-row bands stay,
    // and 7 rows cannot hold 2 * 4, yet the side bands stay. A band whose flag is not set comes
    // out as 0 whatever size was asked for.
    const struct {
        SIZE picture;
        DWORD flags;
        int top, left, right;
        int expectTop, expectLeft, expectRight;
    } cases[] = {
        {{20, 12}, TDB_TOP_BOTTOM_BANDS | TDB_SIDE_BANDS, 4, 6, 6, 4, 6, 6},
        {{11, 12}, TDB_TOP_BOTTOM_BANDS | TDB_SIDE_BANDS, 4, 6, 6, 4, 0, 0}, // narrower than L + R
        {{20, 7}, TDB_TOP_BOTTOM_BANDS | TDB_SIDE_BANDS, 4, 6, 6, 0, 6, 6},  // lower than 2T
        {{12, 8}, TDB_TOP_BOTTOM_BANDS | TDB_SIDE_BANDS, 4, 6, 6, 4, 6, 6},  // exactly fitting
        {{20, 12}, TDB_SIDE_BANDS, 4, 6, 6, 0, 6, 6},
        {{20, 12}, 0, 4, 6, 6, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const BarBands bands = FitBarBands(c.picture, c.flags, c.top, c.left, c.right);
        EXPECT_EQ(bands.top, c.expectTop) << c.picture.cx << "x" << c.picture.cy;
        EXPECT_EQ(bands.left, c.expectLeft) << c.picture.cx << "x" << c.picture.cy;
        EXPECT_EQ(bands.right, c.expectRight) << c.picture.cx << "x" << c.picture.cy;
    }
}

// The slices' targets cover the bar exactly once.
TEST(BarSlices, EveryBandLayoutCoversTheBarOnce)
{
    // The side bands differ, 6 on the left and 5 on the right, so swapped sides would not pass.
    const SIZE picture{20, 12}, bar{300, 40};
    for (const BarBands& bands : {BarBands{4, 6, 5}, BarBands{4, 0, 0}, BarBands{0, 6, 5}, BarBands{}}) {
        // One counter for each pixel of the bar, row after row: pixel (x, y) is at y * 300 + x.
        std::vector<int> covered(bar.cx * bar.cy, 0);
        for (const BarSlice& s : SliceBarPicture(picture, bar, bands)) {
            // A slice's rectangles hold a width in right and a height in bottom, so the far edge
            // is left + right and not right alone.
            EXPECT_LE(s.source.left + s.source.right, picture.cx);
            EXPECT_LE(s.source.top + s.source.bottom, picture.cy);
            // A gap between two targets leaves a counter at 0, an overlap raises it to 2.
            for (int y = s.target.top; y < s.target.top + s.target.bottom; ++y)
                for (int x = s.target.left; x < s.target.left + s.target.right; ++x)
                    ++covered[y * bar.cx + x];
        }
        // ASSERT stops at the first wrong pixel; with EXPECT a bad layout could report up to 300 *
        // 40 = 12000 failures.
        for (int count : covered)
            ASSERT_EQ(count, 1) << bands.top << "/" << bands.left;
    }
    // Without a top band there are three pieces, ordered left, middle, right. The right one is
    // taken from column 20 - 5 = 15 and lands at 300 - 5 = 295.
    const std::vector<BarSlice> sides = SliceBarPicture(picture, bar, {0, 6, 5});
    ASSERT_EQ(sides.size(), 3u);
    EXPECT_EQ(sides[2].source.left, 15); // the right band's columns
    EXPECT_EQ(sides[2].target.left, 295);
}

TEST(BarSlices, AWindowDCBarTakesItsSideColumnsFourPixelsIn)
{
    // The last argument moves the source 4 columns in at both sides, so 40 columns give 4 to 35: 6
    // for the left, 5 for the right from 31 on, and 32 - 11 = 21 for the middle. The targets still
    // fill the whole bar, 6 + 289 + 5 = 300.
    const std::vector<BarSlice> sides = SliceBarPicture({40, 12}, {300, 24}, {0, 6, 5}, true);
    ASSERT_EQ(sides.size(), 3u);
    const int sources[3][2] = {{4, 6}, {10, 21}, {31, 5}}; // left and width of each piece's columns
    const int targets[3][2] = {{0, 6}, {6, 289}, {295, 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sides[i].source.left, sources[i][0]) << i;
        EXPECT_EQ(sides[i].source.right, sources[i][1]) << i;
        EXPECT_EQ(sides[i].target.left, targets[i][0]) << i;
        EXPECT_EQ(sides[i].target.right, targets[i][1]) << i;
        EXPECT_EQ(sides[i].target.bottom, 24) << i;
    }
    // With a top band as well the picture makes five pieces; only their number is checked here,
    // not their columns.
    EXPECT_EQ(SliceBarPicture({40, 12}, {300, 24}, {4, 6, 5}, true).size(), 5u) << "only side bands move in";
}

TEST(StatusArea, TheScreenLayoutPicksTheSkinSectionAndTheControlScale)
{
    // A scale of 0 marks a row whose scale is not checked. The other two equal the width in the
    // section's name over 1024: 800 / 1024 = 0.78125 and 1280 / 1024 = 1.25.
    const struct {
        int layout;
        const char* section;
        float scale;
    } cases[] = {{0, "MAINFRAME", 0}, {1, "MAINFRAME_800x600", 0.78125f}, {2, "MAINFRAME_1280x1024", 1.25f}};
    for (const auto& c : cases) {
        EXPECT_STREQ(StatusBarSkinSection(c.layout), c.section);
        if (c.scale) {
            EXPECT_FLOAT_EQ(ControlScaleForLayout(c.layout), c.scale);
        }
    }
}

TEST(SkinRects, TheBandsKeepTheirSizeAndTheMiddleGrows)
{
    const RECT rect{20, 2, 90, 10};
    // The factor 1.8 makes the 100 columns 180 wide. The bands keep 10 + 10 of them, so the middle
    // grows from 80 to 160 and its factor is 2: right = (90 - 10) * 2 + 10 = 170.
    const RECT doubled = ScaleSkinRect(rect, {100, 12}, {0, 10, 10}, 1.8, 1.0, false);
    EXPECT_EQ(doubled.left, 30); // (20 - 10) * 2 + 10
    EXPECT_EQ(doubled.right, 170);
    EXPECT_EQ(doubled.top, 2);
    EXPECT_EQ(doubled.bottom, 10);
    // With the last argument true the rectangle only moves: its left edge goes to 30 as before and
    // its width stays 70.
    const RECT moved = ScaleSkinRect(rect, {100, 12}, {0, 10, 10}, 1.8, 1.0, true);
    EXPECT_EQ(moved.left, 30);
    EXPECT_EQ(moved.right, 100);
    // Halves round up; a picture all bands scales by the factor itself.
    EXPECT_EQ(ScaleSkinRect({2, 0, 3, 1}, {100, 12}, {}, 1.25, 1.0, false).left, 3);
    // Bands of 10 + 10 leave no middle in a picture of 20 columns, so no ratio can be made from it
    // and 2.0 is used: (30 - 10) * 2 + 10 = 50.
    EXPECT_EQ(ScaleSkinRect({30, 0, 40, 1}, {20, 12}, {0, 10, 10}, 2.0, 1.0, false).left, 50);
}

TEST(WorkDisplay, TheTriangleNarrowsOverFourColumns)
{
    // The rectangle's middle row is 20. The first column stands 4 pixels in from the left and
    // covers rows 16 to 23; each next one starts a row lower and is two shorter, which keeps the
    // triangle centred.
    const std::vector<TriangleLine> lines = WorkDisplayTriangle({100, 10, 400, 30});
    ASSERT_EQ(lines.size(), 4u);
    const int expected[4][3] = {{104, 16, 8}, {105, 17, 6}, {106, 18, 4}, {107, 19, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].x, expected[i][0]);
        EXPECT_EQ(lines[i].y, expected[i][1]);
        EXPECT_EQ(lines[i].length, expected[i][2]);
    }
    EXPECT_NE(GetTopToolbarSkinFile(0).find("mainscreen"), std::string::npos);
    const struct {
        int mode;
        const char* file;
    } files[] = {{0, "TopToolbarImport.ini"}, {1, "TopToolbar.ini"}, {2, "TopToolbarBurn.ini"}};
    for (const auto& f : files) {
        // Only the end of the path is compared, so the folder in front of the file may differ from
        // machine to machine.
        const std::string path = GetTopToolbarSkinFile(f.mode);
        EXPECT_EQ(path.substr(path.size() - std::strlen(f.file)), f.file);
    }
}

// A picture of three rows of colours: the top band red, the middle green,
// the bottom band blue.
void PaintBands(CZQ_DIB& picture)
{
    ASSERT_EQ(picture.Create(20, 12, 24, 0), 1);
    for (int row = 0; row < 12; ++row) {
        BYTE* p = picture.GetRowAddress(row);
        // Four rows for each colour match the band height of 4 that the tests pass to SetupSkin.
        const COLORREF c = row < 4 ? RGB(200, 0, 0) : row < 8 ? RGB(0, 200, 0) : RGB(0, 0, 200);
        for (int x = 0; x < 20; ++x) {
            // A 24-bit DIB stores a pixel as blue, green, red, hence blue goes first.
            p[3 * x] = GetBValue(c);
            p[3 * x + 1] = GetGValue(c);
            p[3 * x + 2] = GetRValue(c);
        }
    }
}

TEST(ToolDialogBarWindow, TheBandsAreStretchedOverTheBarAndTheStatusLineIsDrawn)
{
    CZQ_DIB picture;
    PaintBands(picture);
    CToolDialogBar bar;
    // The rectangle holds screen edges, so the bar is 400 x 40 with its corner at (40, 40); the
    // probes below add that corner.
    ASSERT_TRUE(bar.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, {40, 40, 440, 80}, nullptr, 0));
    // The outer 4 rows of the picture keep their height, and its middle 4 rows are stretched over
    // the 32 rows between.
    bar.SetupSkin(&picture, TDB_TOP_BOTTOM_BANDS, 4, 0, 0);
    bar.SetStatusRect({100, 8, 390, 32});
    bar.ShowStatusText("Pronto", true);
    ::InvalidateRect(bar.m_hWnd, nullptr, TRUE);
    PumpWindowMessages();
    SaveWindowScreenshot(bar.m_hWnd, "tool-dialog-bar");
    const ScreenImage& screen = ComposeScreen();
    // Rows 1, 20 and 38 lie in the top band, the middle and the bottom band. Column 50 is left of
    // the status line, which starts at 100, so no text gets in the way.
    const COLORREF top = screen.ColorAt(40 + 50, 40 + 1), middle = screen.ColorAt(40 + 50, 40 + 20),
                   bottom = screen.ColorAt(40 + 50, 40 + 38);
    // The bands keep their rows whichever way the picture is stored; the
    // middle is stretched from the middle rows.
    EXPECT_EQ(middle, RGB(0, 200, 0));
    // Red and blue are not named, because which of them is on top depends on the order in which
    // the picture's rows are stored.
    EXPECT_NE(top, middle);
    EXPECT_NE(bottom, middle);
    EXPECT_NE(top, bottom);
    // A skin may give no colour for the triangle. Then only the check further down remains, that
    // the pixel is not the bar's background.
    const COLORREF triangle = GetCommonSkinColor(11);
    if (triangle != SKIN_COLOR_NONE) {
        EXPECT_EQ(screen.ColorAt(40 + 104, 40 + 16), triangle);
    }
    EXPECT_NE(screen.ColorAt(40 + 104, 40 + 16), middle);
    bar.DestroyWindow();
}

// A progress begins with a frame around the status line. The bar is drawn
// over the line's background afresh each time, so inverted lines drawn
// again do not take the last bar away, and the text goes over a filled bar.
TEST(ToolDialogBarWindow, TheStatusLineIsFramedOnAskingAndEachProgressDrawStartsAfresh)
{
    KeptServiceTables kept;
    // Only the frame's colour is answered; for other keys the result is 0 and *out stays
    // unwritten.
    GetTransportServices().ReadSkinColor = [](const char*, const char* key, COLORREF* out) {
        if (!std::strstr(key, "COMMON_COLOR_WORK_DISPLAY_FRAME"))
            return 0;
        *out = RGB(250, 250, 0);
        return 1;
    };
    // Colours read before the service was replaced would otherwise still be answered from the kept
    // tables.
    ForgetCommonSkinTables();
    // Its destructor also runs when an ASSERT returns early, so the yellow frame colour does not
    // stay in the tables for later tests. Being declared after kept, it is destroyed before it.
    struct SkinForgotten {
        ~SkinForgotten() { ForgetCommonSkinTables(); }
    } forgotten;
    CZQ_DIB picture;
    PaintBands(picture);
    CToolDialogBar bar;
    ASSERT_TRUE(bar.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, {40, 40, 440, 80}, nullptr, 0));
    bar.SetupSkin(&picture, TDB_TOP_BOTTOM_BANDS, 4, 0, 0);
    bar.SetStatusRect({100, 8, 390, 32});
    PumpWindowMessages();
    const COLORREF green = RGB(0, 200, 0), frame = RGB(250, 250, 0);
    // Takes bar coordinates and composes the screen anew at each call, so it also sees what was
    // drawn directly, without a message being pumped.
    const auto at = [](int x, int y) { return ComposeScreen().ColorAt(40 + x, 40 + y); };

    bar.ShowStatusText("Pronto", true);
    // (250, 8) is on the top row of the status rectangle and (100, 20) on its left column. No
    // messages were pumped since the call, so on the bar's own thread the drawing must be
    // immediate.
    EXPECT_EQ(at(250, 8), frame);
    EXPECT_EQ(at(100, 20), frame);
    bar.ShowStatusText("Pronto", false);
    EXPECT_EQ(at(250, 8), green) << "the next text takes the frame away";
    EXPECT_EQ(at(100, 20), green);
    bar.ShowStatusText("Pronto", true);
    bar.ClearProgress();
    EXPECT_EQ(at(250, 8), green) << "a cleared progress leaves no frame";
    // A worker's text is painted by the bar's own thread, without a frame.
    // Meanwhile this thread answers what the worker sends it, so a worker
    // drawing itself cannot hang here.
    std::atomic<bool> shown = false;
    std::thread worker([&] {
        bar.ShowStatusText("Lontano", true);
        shown = true;
    });
    // PeekMessage delivers messages sent from another thread, while PM_NOREMOVE leaves posted ones
    // in the queue. The loop therefore keeps the worker going without itself taking a posted
    // request away.
    for (MSG msg; !shown;)
        ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    worker.join();
    EXPECT_EQ(at(250, 8), green);
    PumpWindowMessages();
    EXPECT_EQ(at(250, 8), green);
    EXPECT_EQ(bar.GetStatusText(), "Lontano");

    // Two rounds are needed: if the second drew over the first, R2_NOT would turn the line back to
    // plain green.
    for (int round = 0; round < 2; ++round) {
        HDC dc = bar.GetProgressDC();
        ASSERT_NE(dc, nullptr);
        const int old = ::SetROP2(dc, R2_NOT);
        ::MoveToEx(dc, 300, 9, nullptr);
        ::LineTo(dc, 300, 31);
        ::SetROP2(dc, old);
        bar.ReleaseProgressDC(dc, false);
    }
    // The inverse of (0, 200, 0) is (255 - 0, 255 - 200, 255 - 0).
    EXPECT_EQ(at(300, 20), RGB(255, 55, 255)) << "the second bar inverted the first back";

    HDC dc = bar.GetProgressDC();
    ASSERT_NE(dc, nullptr);
    const COLORREF fill = RGB(200, 0, 0);
    // One pixel inside the status rectangle on each side, so the fill leaves the frame's pixels
    // alone.
    const RECT filled{101, 9, 389, 31};
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(dc, &filled, brush);
    ::DeleteObject(brush);
    // Releasing with true brings the text back over the filled bar; the rounds above passed false.
    bar.ReleaseProgressDC(dc, true);
    EXPECT_EQ(at(380, 20), fill);
    int text = 0;
    // The search starts at column 112, right of the triangle's columns 104 to 107, so that only
    // the text can account for differing pixels.
    for (int y = 9; y < 31; ++y)
        for (int x = 112; x < 160; ++x)
            text += at(x, y) != fill;
    EXPECT_GT(text, 10) << "the text is hidden under the bar";
    bar.DestroyWindow();

    // A status area of the skin shows its own piece of the picture: here the
    // rows of the top band, stretched over the line in the green middle.
    GetTransportServices().GetSkinRect = [](const char*, const char* key, int32_t rect[4]) {
        if (std::strcmp(key, "STATUSBAR") != 0)
            return false;
        rect[0] = 0, rect[1] = 0, rect[2] = 20, rect[3] = 4;
        return true;
    };
    CToolDialogBar skinned;
    ASSERT_TRUE(skinned.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, {40, 40, 440, 80}, nullptr, 0));
    skinned.SetHasStatusArea(true);
    skinned.SetupSkin(&picture, TDB_TOP_BOTTOM_BANDS, 4, 0, 0);
    skinned.SetStatusRect({100, 8, 390, 32});
    PumpWindowMessages();
    // Before the first text the line's place still shows the bar's stretched middle.
    EXPECT_EQ(at(250, 20), green);
    skinned.ShowStatusText("", false);
    // Row 1 is in the top band, so equal colours show that the status area took its piece from
    // those rows.
    EXPECT_EQ(at(250, 20), at(250, 1));
    EXPECT_NE(at(250, 20), green);
    skinned.DestroyWindow();
}

} // namespace

namespace {

// Taking references instead of pointers lets a braced list stand as the expected rectangle.
bool EqualRects(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// The main window's screen layout for the length of a test.
struct ScreenLayoutScope {
    // The global pointer is saved before it is turned to this object's info, so nested scopes must
    // end in reverse order. While the scope lives, the other fields read as zero.
    explicit ScreenLayoutScope(int layout) : saved(SampleBase)
    {
        info.sb_ScreenLayout = layout;
        SampleBase = &info;
    }
    ~ScreenLayoutScope() { SampleBase = saved; }
    SampleBaseInfo info{};
    SampleBaseInfo* saved;
};

TEST(ToolDialogBarWindow, ABarWithAStatusAreaTakesItFromItsScreenLayoutsSkinSection)
{
    KeptServiceTables kept;
    // Only the section that belongs to layout 2 has the key, so a bar that asked any other section
    // would get no rectangle.
    GetTransportServices().GetSkinRect = [](const char* section, const char* key, int32_t rect[4]) {
        if (std::strcmp(key, "STATUSBAR") != 0 || std::strcmp(section, "MAINFRAME_1280x1024") != 0)
            return false;
        rect[0] = 4, rect[1] = 2, rect[2] = 300, rect[3] = 22;
        return true;
    };
    ScreenLayoutScope layout(2);
    CZQ_DIB picture;
    PaintBands(picture);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP, {0, 0, 640, 100}, nullptr, 0));
    CToolDialogBar bar;
    ASSERT_TRUE(bar.CreateEx(0, "STATIC", "", WS_CHILD, {0, 60, 640, 84}, &parent, 0));
    bar.SetHasStatusArea(true);
    bar.SetupSkin(&picture, TDB_SIDE_BANDS, 0, 4, 4);
    EXPECT_TRUE(EqualRects(bar.GetStatusSkinRect(), {4, 2, 300, 22}));
    EXPECT_TRUE(EqualRects(bar.GetProgressRect(), {4, 2, 300, 22})) << "the screen scale factors are 1";
    // Sized, the status area reaches 4 pixels before the parent's right edge.
    bar.MoveWindow(0, 60, 600, 24);
    // The edge is measured from the parent, 640 - 4 = 636, and so may lie beyond the bar's own
    // width of 600.
    EXPECT_EQ(bar.GetProgressRect().right, 636);
    CToolDialogBar plain;
    ASSERT_TRUE(plain.CreateEx(0, "STATIC", "", WS_CHILD, {0, 0, 640, 24}, &parent, 0));
    plain.SetupSkin(&picture, TDB_SIDE_BANDS, 0, 4, 4);
    EXPECT_TRUE(IsRectEmpty(&plain.GetStatusSkinRect())) << "a bar without status area reads no STATUSBAR";
    parent.DestroyWindow();
}

TEST(ToolDialogBarWindow, AControlShiftsByHowFarTheScaleMovesItsReferencesRightEdge)
{
    CToolDialogBar bar;
    ASSERT_TRUE(bar.CreateEx(0, "STATIC", "", WS_POPUP, {0, 0, 800, 24}, nullptr, 0));
    // The reference's right edge at 200 goes to 250, a shift of 50, or to 156.25, which is taken
    // as 156 and gives -44.
    for (const auto& [layout, shift] : {std::pair{2, 50}, std::pair{1, -44}}) {
        // The layout must be set before the shift is asked for, since the scale follows from it.
        // Both controls are made afresh in each round because the shift moves one of them.
        ScreenLayoutScope scope(layout);
        CWnd reference, control;
        ASSERT_TRUE(reference.Create(nullptr, "", WS_CHILD, {100, 2, 200, 20}, &bar, 33136));
        ASSERT_TRUE(control.Create(nullptr, "", WS_CHILD, {300, 4, 380, 20}, &bar, 33128));
        bar.ShiftControlForScale(33128, 33136);
        RECT moved{};
        ::GetWindowRect(control.m_hWnd, &moved);
        ::MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&moved), 2);
        // 200 * 1.25 = 250, 200 * 0.78125 = 156.25
        EXPECT_EQ(moved.left, 300 + shift) << "layout " << layout;
        EXPECT_EQ(moved.right - moved.left, 80) << "layout " << layout;
        EXPECT_EQ(moved.top, 4) << "layout " << layout;
        reference.DestroyWindow();
        control.DestroyWindow();
    }
    bar.ShiftControlForScale(1, 2); // no such controls: nothing happens
    bar.DestroyWindow();
}

// A parent that paints its background and notes the origin it was asked at.
class CPaintingParent : public CWnd {
public:
    // (-1, -1) stands for not asked yet; the test puts it back before each step it watches.
    POINT origin{-1, -1};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_ERASEBKGND)
            return CWnd::WindowProc(message, wParam, lParam);
        // The message brings the DC to paint on. Its window origin shows how far the bar has
        // shifted it, so that the parent can draw in its own coordinates.
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::GetWindowOrgEx(dc, &origin);
        RECT all{0, 0, 1000, 1000};
        HBRUSH brush = ::CreateSolidBrush(RGB(10, 120, 230));
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        // A nonzero result tells the sender that the background is done.
        return 1;
    }
};

TEST(ToolDialogBarWindow, ATransparentBarIsPaintedByItsParent)
{
    CZQ_DIB picture;
    PaintBands(picture);
    CPaintingParent parent;
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, {20, 20, 420, 120}, nullptr, 0));
    CToolDialogBar bar;
    ASSERT_TRUE(bar.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, {30, 50, 330, 80}, &parent, 0));
    bar.SetupSkin(&picture, TDB_TRANSPARENT, 0, 0, 0);
    // Creating and showing the windows may already have painted, so the mark is set back before
    // the repaint under test.
    parent.origin = {-1, -1};
    ::InvalidateRect(bar.m_hWnd, nullptr, TRUE);
    PumpWindowMessages();
    EXPECT_EQ(parent.origin.x, 30);
    EXPECT_EQ(parent.origin.y, 50);
    const ScreenImage& screen = ComposeScreen();
    // The parent's corner, the bar's place in the parent and 10 pixels into the bar add up to the
    // screen position.
    EXPECT_EQ(screen.ColorAt(20 + 30 + 10, 20 + 50 + 10), RGB(10, 120, 230)) << "not the bar's own picture";
    // Moving a transparent bar repaints it from what lies under it now.
    parent.origin = {-1, -1};
    bar.MoveWindow(40, 10, 300, 30);
    PumpWindowMessages();
    EXPECT_EQ(parent.origin.x, 40);
    parent.DestroyWindow();
}

} // namespace
