// The beat overlay of the tempo dialogs: numbering the ring's beats within
// their bars, and the lines, markers, cursor and taps drawn into a bitmap.
#include "tempo/dialogs/TempoBeatOverlay.h"

#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"
#include "platform/user/Paint.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

constexpr int kOverlayWidth = 400, kOverlayHeight = 100;
constexpr COLORREF kGrey = RGB(192, 192, 192);

// Spreads the rows over the parallel arrays of BeatEvents, one index per beat. Slots past the last
// row keep their default values, and the rows must fit into the arrays.
BeatEvents Ring(const std::vector<std::array<int32_t, 4>>& entries) // position, kind, onset, bar
{
    BeatEvents e;
    for (size_t i = 0; i < entries.size(); ++i) {
        e.positions[i] = entries[i][0];
        e.kinds[i] = entries[i][1];
        e.onsetFlags[i] = entries[i][2];
        e.bars[i] = entries[i][3];
    }
    return e;
}

TEST(TempoBeatOverlay, NumbersBeatsWithinTheirBars)
{
    // With its first two entries at position 0 the ring yields nothing, not even a number for the
    // beat at 500.
    EXPECT_TRUE(NumberBeats(Ring({{0, 1, 1, 1}, {0, 2, 1, 1}, {500, 2, 1, 1}}), 0).empty());
    // The beat at 100 comes before any bar start and gets number 0. Kind 1 at 200 starts the count
    // at 1, the entry of kind 0 at 300 is left out without ending the walk, 400 and 500 become 2
    // and 3, and 600 starts again at 1. The second argument, 1000, is added to each position.
    const BeatEvents ring = Ring(
        {{100, 2, 1, 0}, {200, 1, 1, 1}, {300, 0, 0, 0}, {400, 2, 0, 1}, {500, 2, 1, 1}, {600, 1, 1, 2}});
    const std::vector<NumberedBeat> beats = NumberBeats(ring, 1000);
    ASSERT_EQ(beats.size(), 5u);
    // Each row holds position, beat within the bar, and bar.
    const int expected[][3] = {{1100, 0, 0}, {1200, 1, 1}, {1400, 2, 1}, {1500, 3, 1}, {1600, 1, 2}};
    for (size_t i = 0; i < beats.size(); ++i) {
        EXPECT_EQ(beats[i].position, expected[i][0]);
        EXPECT_EQ(beats[i].beat, expected[i][1]) << i;
        EXPECT_EQ(beats[i].bar, expected[i][2]);
    }
    EXPECT_TRUE(beats[1].barStart);
    // Index 2 is the ring's entry at 400, since the one at 300 was dropped; it is numbered
    // although no onset backs it.
    EXPECT_FALSE(beats[2].onset);
}

class OverlayPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Borrowed from the system, so TearDown detaches it and hands it back with ReleaseDC.
        screen.Attach(::GetDC(nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, kOverlayWidth, kOverlayHeight));
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kOverlayWidth, kOverlayHeight, RGB(255, 255, 255));
        // The 20 rows above the track belong to the markers and the cursor's triangle.
        view.track = {0, 20, kOverlayWidth, kOverlayHeight};
        view.viewLeft = 0;
        view.viewRight = 4000; // ten samples a pixel
        view.playPosition = 0;
    }
    void TearDown() override
    {
        // The bitmap must be out of the DC before both members are destroyed.
        dc.SelectObject(old);
        ::ReleaseDC(nullptr, screen.Detach());
    }
    // barStarts and firstBarStart are filled by the call, so the test can read them afterwards.
    void Draw(const BeatEvents& ring, std::vector<BeatMarkerMark> markers = {}, std::vector<int32_t> taps = {})
    {
        DrawBeatOverlay(dc, view, ring, markers, taps, barStarts, firstBarStart);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }

    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    BeatOverlayView view;
    std::vector<int32_t> barStarts;
    int32_t firstBarStart = INT_MAX;
};

TEST_F(OverlayPicture, BeatLinesAreGreenAndBarStartsRedOnTheBarPages)
{
    const BeatEvents ring = Ring({{1000, 1, 1, 1}, {2000, 2, 0, 1}, {5000, 1, 1, 2}});
    Draw(ring);
    EXPECT_EQ(At(100, 90), RGB(0, 255, 0));
    EXPECT_EQ(At(101, 90), RGB(0, 255, 0)); // backed by an onset: two pixels wide
    EXPECT_EQ(At(200, 90), RGB(0, 255, 0));
    EXPECT_EQ(At(201, 90), kGrey); // filled in: one pixel
    EXPECT_EQ(At(300, 90), kGrey);
    EXPECT_EQ(barStarts, (std::vector<int32_t>{1000, 5000})); // the one outside the view too
    EXPECT_EQ(firstBarStart, 1000);
    // The second drawing goes over the first without a clear; the red at column 100 shows that the
    // track is painted anew.
    view.barsShown = true;
    Draw(ring);
    EXPECT_EQ(At(100, 90), RGB(255, 0, 0));
    EXPECT_EQ(At(200, 90), RGB(0, 255, 0));
}

TEST_F(OverlayPicture, MarkersCursorAndTaps)
{
    view.playPosition = 3000;
    // Positions divide by ten to give columns: the markers fall on 50, 150 and 250, the cursor on
    // 300 and the tap on 350.
    Draw(Ring({}), {{500, 0x1}, {1500, 0x2}, {2500, 0x4}}, {3500});
    EXPECT_EQ(At(50, 16), RGB(255, 0, 0));      // a bar marker above the track
    EXPECT_EQ(At(150, 16), RGB(0, 255, 0));     // a beat marker
    EXPECT_EQ(At(250, 16), RGB(255, 255, 255)); // any other marker: none
    EXPECT_EQ(At(300, 60), RGB(0, 0, 0));       // the play cursor
    EXPECT_EQ(At(300, 15), RGB(0, 0, 255));     // its triangle
    // Counts blue pixels down the tap's column, which leaves the exact shape of its mark open.
    int tapInk = 0;
    for (int y = 21; y < 80; ++y)
        tapInk += At(350, y) == RGB(0, 0, 255);
    EXPECT_GT(tapInk, 10);
    // No play position: neither markers nor cursor.
    view.playPosition = -1;
    dc.FillSolidRect(0, 0, kOverlayWidth, kOverlayHeight, RGB(255, 255, 255));
    Draw(Ring({}), {{500, 0x1}});
    EXPECT_EQ(At(50, 16), RGB(255, 255, 255));
    // The track background is back at the cursor's old column, so the track is still drawn without
    // a play position.
    EXPECT_EQ(At(300, 60), kGrey);
}

} // namespace
