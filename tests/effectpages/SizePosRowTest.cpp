// The geometry key-frame row: the combined points of the twelve geometry
// curves as markers in source positions, picked and dragged with the mouse.
#include "EffectPagesFixture.h"
#include "effectpages/TimeLineKeyframesSizePos.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "views/CurveEditing.h"
#include "views/ViewModes.h"
#include "views/ViewsInstall.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SizePosRowTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        InstallViewServices();          // the views map the row's pixels
        object->ple_StartSample = 1000; // source = time - 47000
        range = std::make_unique<PLERangeObject>(object, builder->vip);
    }
    void TearDown() override
    {
        row.reset();
        range.reset();
        RemoveViewServices();
        EffectPagesFixture::TearDown();
    }
    // 100 samples a pixel from source 0, the row from y 10 to 22.
    static TLView View()
    {
        TLView view;
        view.y = 10;
        view.width = 480;
        view.height = 12;
        view.end = 48000;
        return view;
    }
    std::vector<int32_t> Markers()
    {
        std::vector<int32_t> positions;
        TLMarker m;
        for (bool more = row->GetFirstMarker(m); more && positions.size() < 8; more = row->GetNextMarker(m)) {
            if (!positions.empty() && m.position <= positions.back())
                break; // the last again ends the walk
            positions.push_back(m.position);
        }
        return positions;
    }
    std::unique_ptr<PLERangeObject> range;
    std::unique_ptr<CTimeLineKeyframesSizePos> row = std::make_unique<CTimeLineKeyframesSizePos>();
};

TEST_F(SizePosRowTest, TheRowListsTheGeometryKeyFramesInSourcePositions)
{
    TLMarker m;
    EXPECT_FALSE(row->GetFirstMarker(m)); // not bound
    row->SetRangeObject(range.get());
    EXPECT_EQ(row->Geometry().Position, 48000);
    EXPECT_FALSE(row->GetFirstMarker(m));
    EXPECT_FALSE(row->GetLastMarker(m));
    EXPECT_FALSE(row->GetNextMarker(m));
    // Points of two different geometry curves and of a curve outside them.
    ASSERT_TRUE(RubberSetPointValue(object, RFX_X_POSITION, 60000, 100));
    ASSERT_TRUE(RubberSetPointValue(object, FX_ROTATION_X, 72000, 100));
    ASSERT_TRUE(RubberSetPointValue(object, RFX_BRIGHTNESS, 66000, 100));
    row->Refresh();
    EXPECT_EQ(Markers(), (std::vector<int32_t>{13000, 25000}));
    ASSERT_TRUE(row->GetLastMarker(m));
    EXPECT_EQ(m.position, 25000);
    EXPECT_EQ(m.kind, TL_MARKER_KEYFRAME);
    EXPECT_FALSE(m.selected);
    m.position = 25000;
    ASSERT_TRUE(row->SelectMarker(m));
    EXPECT_TRUE(m.selected);
    m.position = 24000;
    EXPECT_FALSE(row->SelectMarker(m));
    ASSERT_TRUE(row->SelectPrevMarker(m, 25000));
    EXPECT_EQ(m.position, 13000);
    m.position = 25000;
    ASSERT_TRUE(row->DeleteMarker(m));
    EXPECT_EQ(Markers(), (std::vector<int32_t>{13000}));
}

TEST_F(SizePosRowTest, AClickPicksAKeyFrameAndADragMovesItInsideTheRowOnly)
{
    ASSERT_TRUE(RubberSetPointValue(object, RFX_WIDTH, 60000, 100));
    ASSERT_TRUE(RubberSetPointValue(object, RFX_HEIGHT, 60000, 100));
    ASSERT_TRUE(RubberSetPointValue(object, RFX_ROTATION_Z, 72000, 100));
    row->SetRangeObject(range.get());
    const TLView view = View();
    TLMarker m;
    // Pixel 130 is source 13000; the row's edges are outside it.
    EXPECT_FALSE(row->OnButtonDown(m, POINT{130, 10}, view));
    EXPECT_FALSE(row->HitTest(m, POINT{130, 22}, view));
    EXPECT_FALSE(row->HitTest(m, POINT{190, 15}, view));
    ASSERT_TRUE(row->HitTest(m, POINT{132, 15}, view));
    EXPECT_FALSE(m.selected);
    ASSERT_TRUE(row->OnButtonDown(m, POINT{131, 15}, view));
    EXPECT_EQ(m.position, 13000);
    EXPECT_TRUE(m.selected);
    // Thirty pixels on: both curves' points move 3000 samples.
    ASSERT_TRUE(row->OnDrag(m, POINT{161, 15}, view));
    EXPECT_EQ(Markers(), (std::vector<int32_t>{16000, 25000}));
    EXPECT_EQ(GetObjectCurveValueAt(object, 63000, RFX_HEIGHT), 100);
    // Beyond the row's end: nothing moves, and the point is taken over.
    EXPECT_FALSE(row->OnDrag(m, POINT{600, 15}, view));
    EXPECT_EQ(Markers(), (std::vector<int32_t>{16000, 25000}));
    // Past the rotation's key frame: only a point's own curve stops it.
    row->OnButtonUp(m, POINT{161, 15}, view);
    ASSERT_TRUE(row->OnDrag(m, POINT{400, 15}, view));
    EXPECT_EQ(Markers(), (std::vector<int32_t>{25000, 39900}));
    row->DeselectAll();
    ASSERT_TRUE(row->HitTest(m, POINT{250, 15}, view));
    EXPECT_FALSE(m.selected);
}

// A key frame is hit as far off as a curve handle of the arrangement's
// drawing mode reaches: its larger side plus three pixels.
TEST_F(SizePosRowTest, AKeyFrameIsHitWithinTheArrangementsHandleReach)
{
    ASSERT_TRUE(RubberSetPointValue(object, RFX_WIDTH, 60000, 100)); // pixel 130
    row->SetRangeObject(range.get());
    const TLView view = View();
    CurveHandleSize& handles = CurveHandleSizeOfDrawMode(builder->vip->pi_DrawMode);
    const CurveHandleSize before = handles;
    struct Case {
        CurveHandleSize handles;
        int32_t dx;
        bool hit;
    };
    for (const Case& c : {Case{{6, 6}, 9, true}, Case{{6, 6}, 10, false}, Case{{2, 1}, -5, true},
                          Case{{2, 1}, -6, false}, Case{{1, 8}, 11, true}}) {
        handles = c.handles;
        TLMarker m;
        EXPECT_EQ(row->HitTest(m, POINT{130 + c.dx, 15}, view), c.hit) << c.dx;
    }
    handles = before;
}

// Only the key frames the row shows are hit: one beyond a zoomed row's end
// is drawn nowhere, not at its edge. The row keeps its time scale when the
// arrangement lays its objects out as slides.
TEST_F(SizePosRowTest, OnlyAKeyFrameTheRowShowsIsHitAsSlidesToo)
{
    ASSERT_TRUE(RubberSetPointValue(object, RFX_X_POSITION, 60000, 100)); // source 13000
    ASSERT_TRUE(RubberSetPointValue(object, RFX_Y_POSITION, 72000, 100)); // source 25000
    row->SetRangeObject(range.get());
    TLView zoomed = View();
    zoomed.end = 24000; // 50 samples a pixel
    ViewModeEntry& mode = *GetViewModeEntry(builder->vip->pi_DrawMode);
    const uint32_t before = mode.flags;
    for (const uint32_t flags : {before, before | VM_SLIDES}) {
        mode.flags = flags;
        TLMarker m;
        EXPECT_FALSE(row->HitTest(m, POINT{480, 15}, zoomed)) << flags;
        EXPECT_FALSE(row->OnButtonDown(m, POINT{479, 15}, zoomed)) << flags;
        ASSERT_TRUE(row->OnButtonDown(m, POINT{262, 15}, zoomed)) << flags;
        EXPECT_EQ(m.position, 13000);
        ASSERT_TRUE(row->HitTest(m, POINT{250, 15}, View())) << flags; // source 25000 unzoomed
        EXPECT_EQ(m.position, 25000);
    }
    mode.flags = before;
}

} // namespace
