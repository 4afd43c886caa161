// The colour table: positions to values on both axes (y upwards), drags
// clamped to the area, notifications only for a changed pair (always for
// the double click) and the drawn cross-hair.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/FarbTafelCtrl.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

constexpr int kBoardX = 70, kBoardY = 90;
constexpr COLORREF kTable = RGB(200, 180, 40);

struct TableFixture : ::testing::Test {
    void SetUp() override
    {
        parent.logged = {ZQFTC_MSG_CHANGED};
        tagsZQFTCDescription d;
        d.options = ZQFTC_OPTION_CREATE | ZQFTC_OPTION_INIT;
        d.windowRect = {10, 10, 20, 20};
        d.parentWindow = &parent;
        d.controlId = 300;
        d.backgroundDib = picture.get();
        d.placement = {0, 0, 101, 51};
        d.flags = ZQFTC_FLAG_BITMAPSIZE;
        ASSERT_TRUE(table.Setup(&d));
        table.SetRanges({0, 100, 50}, {0, 50, 10});
        PumpMessages();
    }
    void TearDown() override
    {
        if (table.GetSafeHwnd())
            table.DestroyWindow();
        PumpMessages();
    }
    size_t Posted()
    {
        PumpMessages();
        const size_t n = parent.messages.size();
        parent.messages.clear();
        return n;
    }
    void Send(UINT message, int x, int y) { table.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y)); }
    RecordingParent parent{kBoardX, kBoardY, 300, 200};
    std::unique_ptr<CZQ_DIB> picture = MakeStrip(120, 60, {kTable});
    CZQ_FarbTafelCtrl table;
};

TEST_F(TableFixture, ValuesFollowTheCrossHairWithYGrowingUpwards)
{
    EXPECT_EQ(table.GetSize().cx, 101) << "sized to its picture";
    Send(WM_LBUTTONDOWN, 0, 50);
    EXPECT_EQ(table.GetXValue(), 0);
    EXPECT_EQ(table.GetYValue(), 0) << "1 x 50 / 51: the bottom row's edge is the minimum";
    Send(WM_MOUSEMOVE, 50, 0);
    EXPECT_EQ(table.GetXValue(), 49);
    EXPECT_EQ(table.GetYValue(), 50);
    Send(WM_MOUSEMOVE, 500, -40);
    EXPECT_EQ(table.GetCrossHair().x, 100) << "clamped to the last column";
    EXPECT_EQ(table.GetCrossHair().y, 0);
    EXPECT_EQ(Posted(), 2u) << "the first press kept the pair (0, 0)";
    Send(WM_MOUSEMOVE, 400, -10);
    EXPECT_EQ(Posted(), 0u) << "the same pixel posts nothing";
    Send(WM_LBUTTONUP, 400, -10);

    Send(WM_LBUTTONDBLCLK, 30, 30);
    EXPECT_EQ(table.GetXValue(), 50);
    EXPECT_EQ(table.GetYValue(), 10);
    EXPECT_EQ(table.GetCrossHair().x, 50);
    EXPECT_EQ(table.GetCrossHair().y, 40) << "51 - 10 / 50 x 51, truncated";
    EXPECT_EQ(Posted(), 1u);
    Send(WM_LBUTTONDBLCLK, 30, 30);
    EXPECT_EQ(Posted(), 1u) << "a double click always posts";

    // The cross-hair: two pixels each way, the end points left out.
    const int cx = kBoardX + 10 + 50, cy = kBoardY + 10 + 40;
    EXPECT_EQ(PixelAt(cx - 2, cy), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(cx + 1, cy), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(cx + 2, cy), kTable);
    EXPECT_EQ(PixelAt(cx, cy - 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(cx + 3, cy + 3), kTable);
}

TEST(FarbTafel, EmptyRangesAndAreasDivideByNothing)
{
    CZQ_FarbTafelCtrl table;
    RecordingParent parent{0, 0, 50, 50};
    tagsZQFTCDescription d;
    d.options = ZQFTC_OPTION_CREATE;
    d.windowRect = {0, 0, 0, 0};
    d.parentWindow = &parent;
    ASSERT_TRUE(table.Setup(&d));
    table.SetRanges({5, 5, 5}, {7, 7, 7});
    table.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    table.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 4));
    table.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(table.GetXValue(), 5);
    EXPECT_EQ(table.GetYValue(), 7);
    table.DestroyWindow();
}

} // namespace
