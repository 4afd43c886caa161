// The skinned bars of the main window: the picture's bands, their slices
// stretched over the bar and drawn, skin rectangles scaled with the bar, the
// work display's triangle and text, and the top bar's layout files.
#include "mainframe/MainFrameAccess.h"
#include "mainframe/ToolDialogBar.h"

#include "WindowScreenshot.h"

#include "gui/core/DIB.h"
#include "platform/user/Styles.h"
#include "shell/CommonSkin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BarBands, BandsThatDoNotFitThePictureAreOff)
{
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
    const SIZE picture{20, 12}, bar{300, 40};
    for (const BarBands& bands : {BarBands{4, 6, 5}, BarBands{4, 0, 0}, BarBands{0, 6, 5}, BarBands{}}) {
        std::vector<int> covered(bar.cx * bar.cy, 0);
        for (const BarSlice& s : SliceBarPicture(picture, bar, bands)) {
            EXPECT_LE(s.source.left + s.source.right, picture.cx);
            EXPECT_LE(s.source.top + s.source.bottom, picture.cy);
            for (int y = s.target.top; y < s.target.top + s.target.bottom; ++y)
                for (int x = s.target.left; x < s.target.left + s.target.right; ++x)
                    ++covered[y * bar.cx + x];
        }
        for (int count : covered)
            ASSERT_EQ(count, 1) << bands.top << "/" << bands.left;
    }
    const std::vector<BarSlice> sides = SliceBarPicture(picture, bar, {0, 6, 5});
    ASSERT_EQ(sides.size(), 3u);
    EXPECT_EQ(sides[2].source.left, 15); // the right band's columns
    EXPECT_EQ(sides[2].target.left, 295);
}

TEST(SkinRects, TheBandsKeepTheirSizeAndTheMiddleGrows)
{
    const RECT rect{20, 2, 90, 10};
    const RECT doubled = ScaleSkinRect(rect, {100, 12}, {0, 10, 10}, 1.8, 1.0, false);
    EXPECT_EQ(doubled.left, 30); // (20 - 10) * 2 + 10
    EXPECT_EQ(doubled.right, 170);
    EXPECT_EQ(doubled.top, 2);
    EXPECT_EQ(doubled.bottom, 10);
    const RECT moved = ScaleSkinRect(rect, {100, 12}, {0, 10, 10}, 1.8, 1.0, true);
    EXPECT_EQ(moved.left, 30);
    EXPECT_EQ(moved.right, 100);
    // Halves round up; a picture all bands scales by the factor itself.
    EXPECT_EQ(ScaleSkinRect({2, 0, 3, 1}, {100, 12}, {}, 1.25, 1.0, false).left, 3);
    EXPECT_EQ(ScaleSkinRect({30, 0, 40, 1}, {20, 12}, {0, 10, 10}, 2.0, 1.0, false).left, 50);
}

TEST(WorkDisplay, TheTriangleNarrowsOverFourColumns)
{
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
        const COLORREF c = row < 4 ? RGB(200, 0, 0) : row < 8 ? RGB(0, 200, 0) : RGB(0, 0, 200);
        for (int x = 0; x < 20; ++x) {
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
    ASSERT_TRUE(bar.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, {40, 40, 440, 80}, nullptr, 0));
    bar.SetupSkin(&picture, TDB_TOP_BOTTOM_BANDS, 4, 0, 0);
    bar.SetStatusRect({100, 8, 390, 32});
    bar.ShowStatusText("Pronto", true);
    ::InvalidateRect(bar.m_hWnd, nullptr, TRUE);
    PumpWindowMessages();
    SaveWindowScreenshot(bar.m_hWnd, "tool-dialog-bar");
    const ScreenImage& screen = ComposeScreen();
    const COLORREF top = screen.ColorAt(40 + 50, 40 + 1), middle = screen.ColorAt(40 + 50, 40 + 20),
                   bottom = screen.ColorAt(40 + 50, 40 + 38);
    // The bands keep their rows whichever way the picture is stored; the
    // middle is stretched from the middle rows.
    EXPECT_EQ(middle, RGB(0, 200, 0));
    EXPECT_NE(top, middle);
    EXPECT_NE(bottom, middle);
    EXPECT_NE(top, bottom);
    const COLORREF triangle = GetCommonSkinColor(11);
    if (triangle != SKIN_COLOR_NONE) {
        EXPECT_EQ(screen.ColorAt(40 + 104, 40 + 16), triangle);
    }
    EXPECT_NE(screen.ColorAt(40 + 104, 40 + 16), middle);
    bar.DestroyWindow();
}

} // namespace
