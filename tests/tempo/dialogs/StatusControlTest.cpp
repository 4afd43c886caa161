// The status control's progress bar read back as pixels: clamping, drawing
// only the added columns as the position grows (NOT-XOR twice would undo
// them), full redraws on a lower position, a new text or a new range, and
// the marked band.
#include "tempo/dialogs/YJ_Status.h"

#include "tests/gui/fixture/ControlFixture.h"
#include "tests/support/DialogScripts.h"

#include "platform/user/Window.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

constexpr int kStatusX = 30, kStatusY = 40, kStatusWidth = 200, kStatusHeight = 20;
constexpr COLORREF kStatusBack = 0xE0E0E0;
// The blue bar NOT-XOR-ed onto the grey background.
constexpr COLORREF kBar = ~(0xFF0000u ^ kStatusBack) & 0xFFFFFFu;

class StatusControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(status.Create("", WS_CHILD | WS_VISIBLE, {0, 0, kStatusWidth, kStatusHeight}, &parent, 1200));
        PumpMessages();
    }
    void TearDown() override
    {
        status.DestroyWindow();
        PumpMessages();
    }
    // Pixel columns [from, to) of the bar's row above the text.
    COLORREF At(int x) { return PixelAt(kStatusX + x, kStatusY + 1); }
    // The first column that is not bar-coloured, scanning from `from`.
    int BarEnd(int from = 0)
    {
        int x = from;
        while (x < kStatusWidth && At(x) == kBar)
            ++x;
        return x;
    }
    bool Blank(int from, int to)
    {
        for (int x = from; x < to; ++x)
            if (At(x) != kStatusBack)
                return false;
        return true;
    }

    RecordingParent parent{kStatusX, kStatusY, 260, 80};
    YJ_Status status;
};

TEST_F(StatusControl, GrowingDrawsOnlyTheAddedColumns)
{
    EXPECT_TRUE(status.SetPos(50));
    PumpMessages();
    EXPECT_EQ(BarEnd(), 100);
    EXPECT_TRUE(Blank(100, kStatusWidth));
    status.SetPos(75);
    PumpMessages();
    EXPECT_EQ(BarEnd(), 150); // the first half was not inverted back
    EXPECT_EQ(status.previousPosition, 50);
    EXPECT_EQ(status.lastDrawnColumn, 149);
    status.SetPos(25); // lower: redrawn from scratch
    PumpMessages();
    EXPECT_EQ(BarEnd(), 50);
    EXPECT_TRUE(Blank(50, kStatusWidth));
}

TEST_F(StatusControl, ClampsPositionsAndRanges)
{
    EXPECT_TRUE(status.SetRange(200, -200));
    EXPECT_EQ(status.rangeMin, -200);
    EXPECT_EQ(status.rangeMax, 200);
    status.SetPos(1000, 5000);
    EXPECT_EQ(status.position, 200);
    EXPECT_EQ(status.mark, 200);
    status.SetPos(-1000, -1);
    EXPECT_EQ(status.position, -200);
    EXPECT_EQ(status.mark, -1);
    status.SetPos(300);
    PumpMessages();
    EXPECT_EQ(BarEnd(), kStatusWidth);
    // An empty range draws no bar at all.
    EXPECT_FALSE(status.SetRange(5, 5));
    status.SetPos(5);
    PumpMessages();
    EXPECT_TRUE(Blank(0, kStatusWidth));
}

TEST_F(StatusControl, MarkDrawsTheBandBetweenPositionAndMark)
{
    status.SetPos(20, 60);
    PumpMessages();
    EXPECT_TRUE(Blank(0, 40));
    EXPECT_EQ(BarEnd(40), 120);
    EXPECT_TRUE(Blank(120, kStatusWidth));
    // Position and mark on one column: one column wide, leftwards at the right edge.
    status.SetPos(30, 30);
    PumpMessages();
    EXPECT_EQ(BarEnd(60), 61);
    EXPECT_TRUE(Blank(0, 60));
    status.SetPos(100, 100);
    PumpMessages();
    EXPECT_EQ(BarEnd(kStatusWidth - 1), kStatusWidth);
    EXPECT_TRUE(Blank(0, kStatusWidth - 1));
}

TEST_F(StatusControl, NewTextRedrawsEverythingAndResetClears)
{
    status.SetPos(50);
    PumpMessages();
    status.SetText("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    PumpMessages();
    int inked = 0; // text pixels right of the bar
    for (int x = 110; x < kStatusWidth; ++x)
        for (int y = 4; y < kStatusHeight - 2; ++y)
            inked += PixelAt(kStatusX + x, kStatusY + y) != kStatusBack;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(BarEnd(), 100);
    Screenshot(parent.GetSafeHwnd(), "status_control");
    status.Reset();
    PumpMessages();
    EXPECT_EQ(status.position, 0);
    EXPECT_EQ(status.previousPosition, 0);
    for (int y = 0; y < kStatusHeight; ++y)
        EXPECT_EQ(PixelAt(kStatusX + 150, kStatusY + y), kStatusBack);
    EXPECT_TRUE(Blank(0, kStatusWidth));
}

} // namespace
