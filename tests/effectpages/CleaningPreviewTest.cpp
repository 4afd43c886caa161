// The video cleaning dialog's preview tools: a red-eye rectangle and a
// white-balance click on the monitor land on the object's source pixels,
// the frame's own size decides the pixel read, and the monitor reports each
// finished rectangle and click to the dialog.
#include "DialogScripts.h"
#include "EffectPagesFixture.h"
#include "InstalledSkin.h"

#include "effectpages/cleaning/CleaningDialog.h"
#include "effectpages/cleaning/CleaningIds.h"
#include "model/EffectValues.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace tev::test;

namespace {

// A 24-bit bottom-up frame of width x height, pixel (x, y from the top)
// coloured RGB(10 x, 20 y, 7).
struct Frame24 {
    Frame24(int32_t width, int32_t height)
    {
        header.biSize = sizeof header;
        header.biWidth = width;
        header.biHeight = height;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        bits.assign(stride * static_cast<size_t>(height), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = &bits[stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3];
                p[0] = 7;
                p[1] = static_cast<uint8_t>(20 * y);
                p[2] = static_cast<uint8_t>(10 * x);
            }
    }
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
};

CleaningPlacement Placement(RECT picture, SIZE source)
{
    CleaningPlacement p;
    p.picture = picture;
    p.monitor = {120, 100};
    p.source = source;
    return p;
}

TEST(CleaningPreviewTools, ARectangleBecomesARegionOfTheSourceCutAtItsEdges)
{
    const CleaningPlacement p = Placement({10, 10, 110, 85}, {400, 300});
    const auto region = RedEyeRegionOf(p, {35, 35, 60, 60});
    ASSERT_TRUE(region);
    EXPECT_DOUBLE_EQ((*region)[0], 100.0 / 400);
    EXPECT_DOUBLE_EQ((*region)[1], 100.0 / 300);
    EXPECT_DOUBLE_EQ((*region)[2], 200.0 / 400);
    EXPECT_DOUBLE_EQ((*region)[3], 200.0 / 300);
    const auto clipped = RedEyeRegionOf(p, {0, 0, 200, 200});
    ASSERT_TRUE(clipped);
    EXPECT_DOUBLE_EQ((*clipped)[0], 0);
    EXPECT_DOUBLE_EQ((*clipped)[2], 399.0 / 400);
    EXPECT_DOUBLE_EQ((*clipped)[3], 299.0 / 300);
    EXPECT_FALSE(RedEyeRegionOf(p, {111, 0, 119, 9})) << "beside the picture";
    // Without a source size the region is all 0.
    const auto empty = RedEyeRegionOf(Placement({10, 10, 110, 85}, {0, 0}), {35, 35, 60, 60});
    ASSERT_TRUE(empty);
    EXPECT_EQ((*empty)[2], 0);
}

TEST(CleaningPreviewTools, TheWhitePointIsReadAtTheFramesOwnSize)
{
    // The source claims 400 x 200; the analysis frame has 4 x 2 pixels.
    const Frame24 frame(4, 2);
    const CleaningPlacement p = Placement({0, 0, 40, 20}, {400, 200});
    EXPECT_EQ(WhitePointOf(p, {15, 5}, &frame.header, frame.bits.data()), std::optional<COLORREF>(RGB(10, 0, 7)));
    EXPECT_EQ(WhitePointOf(p, {35, 15}, &frame.header, frame.bits.data()), std::optional<COLORREF>(RGB(30, 20, 7)));
    // The right and bottom borders belong to the picture but lie beyond the frame.
    EXPECT_EQ(WhitePointOf(p, {40, 5}, &frame.header, frame.bits.data()), std::optional<COLORREF>(0xFFFFFF));
    EXPECT_EQ(WhitePointOf(p, {5, 20}, &frame.header, frame.bits.data()), std::optional<COLORREF>(0xFFFFFF));
    EXPECT_FALSE(WhitePointOf(p, {41, 5}, &frame.header, frame.bits.data()));
    EXPECT_FALSE(WhitePointOf(p, {5, 5}, nullptr, frame.bits.data()));
}

class CleaningPreviewTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        builder->vip->pi_Res[0] = 384;
        builder->vip->pi_Res[1] = 288;
    }
    TempDir folder;
    InstalledSkin skin{folder.Path()};
};

TEST_F(CleaningPreviewTest, ThePlacementTakesTheObjectsTurnsAndAMonitorWithoutSize)
{
    object->ple_PictureFlags = 1; // a quarter turn
    const auto p = PlaceObjectInMonitor(object, builder->vip, object->ple_StartZeit, {192, 144});
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->pictureTurn, std::numbers::pi / 2);
    EXPECT_EQ(p->monitor.cx, 192);
    EXPECT_FALSE(PlaceObjectInMonitor(nullptr, builder->vip, 0, {192, 144}));
    // A monitor without width still places (with the aspect -1).
    EXPECT_TRUE(PlaceObjectInMonitor(object, builder->vip, object->ple_StartZeit, {0, 144}));
}

TEST_F(CleaningPreviewTest, EachRectangleOfTheMonitorAddsOneRegion)
{
    Scripted<CVideoCleaningDlg> dialog;
    ASSERT_TRUE(dialog.Open(builder->vip, object));
    dialog.script = [&](Scripted<CVideoCleaningDlg>& d) {
        CPreviewMonitorVideoCleaning& monitor = d.Monitor();
        ASSERT_NE(monitor.GetSafeHwnd(), nullptr);
        d.EnablePipette(true);
        d.EnableRectangleTool(true);
        EXPECT_FALSE(monitor.PipetteOn()) << "one tool at a time";
        CRect client;
        monitor.GetClientRect(&client);
        const auto drag = [&](int x0, int y0, int x1, int y1) {
            monitor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
            monitor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
            monitor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
        };
        drag(client.Width() / 4, client.Height() / 4, client.Width() / 2, client.Height() / 2);
        EXPECT_EQ(object->ple_RedEyeCount, 1);
        EXPECT_TRUE(SFXIsActive(object, FX_RED_EYE_FILTER));
        EXPECT_TRUE(d.ColorsPage()->IsChecked(cleaning::kRedEyeCheck));
        EXPECT_FALSE(monitor.TrackerOn()) << "the tool is off after its rectangle";
        d.EnableRectangleTool(true);
        drag(client.Width() / 2, client.Height() / 2, client.Width() - 2, client.Height() - 2);
        EXPECT_EQ(object->ple_RedEyeCount, 2);
        // The colours page's reset removes them all.
        d.ColorsPage()->OnReset();
        EXPECT_EQ(object->ple_RedEyeCount, 0);
        EXPECT_FALSE(SFXIsActive(object, FX_RED_EYE_FILTER));
        d.OnOK();
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

} // namespace
