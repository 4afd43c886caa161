// An object's geometry between the preview monitor, the output frame and
// its source picture, written into its effects and read back.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "RectCompare.h"
#include "effectpages/SizePos.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "video/DragGeometry.h"
#include "video/ObjectGeometry.h"
#include "video/VideoOutput.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

class SizePosTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        b.emplace(1);
        b->vip->pi_Res[0] = 640;
        b->vip->pi_Res[1] = 360;
        b->vip->pi_AspectRatio = 0; // square pixels, 16:9
        source.pi_Kind = PROJEKT_KIND_VIP;
        source.pi_Res[0] = 320;
        source.pi_Res[1] = 240;
        object = b->Add(0, 1000, 50000, MF_VIDEO);
        object->ple_PI = &source;
        SetObjectSizePosFromScale(object, b->vip, 0, SIZE{640, 360}, -1.0, 100, 60, 200, 150);
    }
    void TearDown() override
    {
        pos.FreeKeyframes();
        b.reset();
        ModelFixture::TearDown();
    }
    void Bind() { pos.SetObject(object, nullptr, nullptr, 0); }
    std::optional<ArrangementBuilder> b;
    ProjektInfo source{};
    PlayListEntry* object = nullptr;
    CSizePos pos;
};

TEST_F(SizePosTest, ARecordFindsItsArrangementTrackAndStartWhenBound)
{
    EXPECT_EQ(pos.GetDstRect(), (RECT{0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(pos.GetAspect(), 4.0 / 3.0);
    EXPECT_EQ(pos.PreviewRect, (RECT{0, 0, 320, 240}));
    EXPECT_EQ(pos.GetKeyframeCount(), 0);
    EXPECT_EQ(pos.GetFirstKeyframe(), -1);
    Bind();
    EXPECT_EQ(pos.Project, b->vip);
    EXPECT_EQ(pos.Track, b->Track(0));
    EXPECT_EQ(pos.Position, 1000);
    EXPECT_EQ(pos.DstRect, (RECT{100, 60, 300, 210}));
    EXPECT_EQ(pos.GetOutputSize().cx, 640);
    ASSERT_NE(pos.Keyframes(), nullptr);
}

// A window wider than the movie centres the monitor with an offset; edges
// the user did not move come back exactly, and a body drag keeps the size.
TEST_F(SizePosTest, AnOffsetMonitorGivesBackUntouchedEdgesAndTheExactSize)
{
    Bind();
    GetVideoOutputSettings().keepAspectForMonitor = 1;
    pos.SetPreviewRect(RECT{0, 0, 900, 270}); // 480 x 270 centred: offset 210
    ASSERT_EQ(pos.PreviewRect, (RECT{210, 0, 690, 270}));
    const RECT shown = pos.OutputToPreview(pos.DstRect);
    EXPECT_EQ(shown, (RECT{285, 45, 435, 158})); // 0.75 x, plus the offset
    const RECT relative{shown.left - 210, shown.top, shown.right - 210, shown.bottom};
    EXPECT_EQ(pos.PreviewToOutput(relative), pos.DstRect);
    // The right edge dragged: only it changes.
    EXPECT_EQ(pos.PreviewToOutput(RECT{relative.left, relative.top, 300, relative.bottom}), (RECT{100, 60, 400, 210}));
    // The body dragged by 7, 5 monitor pixels: the size stays 200 x 150.
    const RECT moved = pos.PreviewToOutput(
        RECT{relative.left + 7, relative.top + 5, relative.right + 7, relative.bottom + 5});
    EXPECT_EQ(moved.right - moved.left, 200);
    EXPECT_EQ(moved.bottom - moved.top, 150);
    EXPECT_EQ(moved.left, 109); // (75 + 7) / 0.75 rounded
    // The same through the setter: the model lands there.
    pos.KeepAspect = false;
    pos.SetDstRect(RECT{relative.left + 7, relative.top + 5, relative.right + 7, relative.bottom + 5}, SIZEPOS_MONITOR,
                   SIZEPOS_MONITOR, 0);
    EXPECT_EQ(pos.DstRect, (RECT{109, 67, 309, 217}));
    // A tall window at half scale: the monitor is offset downwards and the
    // untouched top and bottom, which do not survive the scale, stay exact.
    pos.SetDstRect(RECT{101, 61, 301, 211}, SIZEPOS_PIXELS, SIZEPOS_PIXELS, 0);
    pos.SetPreviewRect(RECT{0, 0, 320, 300});
    ASSERT_EQ(pos.PreviewRect, (RECT{0, 60, 320, 240}));
    EXPECT_EQ(pos.OutputToPreview(pos.DstRect), (RECT{51, 91, 151, 166}));
    EXPECT_EQ(pos.PreviewToOutput(RECT{51, 31, 171, 106}), (RECT{101, 61, 342, 211}));
    pos.PreviewRect = RECT{0, 0, 0, 0};
    EXPECT_EQ(pos.PreviewToOutput(RECT{1, 2, 3, 4}), pos.DstRect);
}

TEST_F(SizePosTest, PerCentKeepsTheReferenceEdgesItDidNotChange)
{
    const SIZE size{640, 360};
    const RECT ref{101, 61, 301, 211};
    const RECT percent = CSizePos::OutputToPercent(ref, size);
    EXPECT_EQ(percent, (RECT{16, 17, 47, 59}));
    EXPECT_EQ(CSizePos::PercentToOutput(percent, size, ref), ref);
    // Left moved to 20 %: the width in per cent changes, the right stays.
    EXPECT_EQ(CSizePos::PercentToOutput(RECT{20, 17, 47, 59}, size, ref), (RECT{128, 61, 301, 211}));
    // The whole moved by 10 %: the exact pixel size is kept.
    EXPECT_EQ(CSizePos::PercentToOutput(RECT{26, 17, 57, 59}, size, ref), (RECT{166, 61, 366, 211}));
    EXPECT_EQ(CSizePos::OutputToPercent(ref, SIZE{0, 10}), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(CSizePos::PercentToOutput(percent, SIZE{0, 10}, ref), ref);
}

TEST_F(SizePosTest, AMirroredObjectIsReportedAsSeenAndWrittenUnmirrored)
{
    b->vip->pi_Res[0] = 720;
    b->vip->pi_Res[1] = 360;
    SetObjectSizePosFromScale(object, b->vip, 0, SIZE{720, 360}, -1.0, 0, 60, 100, 75);
    SFXSetActive(object, FX_MIRROR_HORIZ);
    Bind();
    EXPECT_EQ(pos.DstRect.left, 620);
    EXPECT_EQ(pos.DstRect.right, 720);
    const int32_t x = object->ple_FXValues[RFX_X_POSITION];
    pos.ApplyDstRect();
    EXPECT_EQ(object->ple_FXValues[RFX_X_POSITION], x);
    EXPECT_EQ(pos.DstRect.left, 620);
    // Moved left as seen: unmirrored it moves right.
    pos.SetDstRect(RECT{600, 60, 700, 135}, SIZEPOS_PIXELS, SIZEPOS_PIXELS, 0);
    EXPECT_EQ(pos.DstRect, (RECT{600, 60, 700, 135}));
    EXPECT_GT(object->ple_FXValues[RFX_X_POSITION], x);
}

TEST_F(SizePosTest, AKeptAspectFitsAResizeAndAFreeResizeMarksTheAspectStale)
{
    Bind();
    EXPECT_DOUBLE_EQ(pos.GetAspect(), 4.0 / 3.0);
    // The width edited: the height follows, the top-left corner stays.
    pos.SetDstRect(RECT{100, 60, 340, 210}, SIZEPOS_PIXELS, SIZEPOS_PIXELS, 0x52);
    EXPECT_EQ(pos.DstRect, (RECT{100, 60, 340, 240}));
    pos.KeepAspect = false;
    pos.AspectDirty = false;
    pos.SetDstRect(RECT{100, 60, 400, 160}, SIZEPOS_PIXELS, SIZEPOS_PIXELS, 0);
    EXPECT_EQ(pos.DstRect, (RECT{100, 60, 400, 160}));
    EXPECT_TRUE(pos.AspectDirty);
    EXPECT_DOUBLE_EQ(pos.GetAspect(), 3.0);
    // Positions in one unit, sizes in another.
    EXPECT_EQ(pos.GetDstRectInUnits(SIZEPOS_PERCENT, SIZEPOS_PIXELS), (RECT{16, 17, 316, 117}));
    EXPECT_EQ(pos.GetDstRectInUnits(7, 7), (RECT{2147483647, 2147483647, 0, 0}));
    // The size drawn in the monitor (twice and one and a half times smaller
    // than the output), the place typed in pixels.
    EXPECT_EQ(pos.ComputeDstRect(RECT{30, 20, 130, 80}, SIZEPOS_PIXELS, SIZEPOS_MONITOR, 0), (RECT{30, 20, 230, 110}));
}

TEST_F(SizePosTest, AShiftedQuadrangleMovesTheExactShapeAndACornerDragMovesOneCorner)
{
    Bind();
    const Quad before = pos.GetDstQuadExact();
    IntQuad q = pos.GetDstQuadInUnits(SIZEPOS_PIXELS);
    for (POINT& p : q.p)
        p.x += 12, p.y -= 4;
    uint32_t flags = 0x20;
    const Quad shifted = pos.ComputeDstQuadExact(q, SIZEPOS_PIXELS, &flags);
    EXPECT_EQ(flags & DRAG_HANDLE_MASK, DRAG_MOVE);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(shifted.p[i].x, before.p[i].x + 12);
        EXPECT_DOUBLE_EQ(shifted.p[i].y, before.p[i].y - 4);
    }
    pos.SetDstQuad(q, SIZEPOS_PIXELS, DRAG_MOVE | DRAG_RECTANGULAR);
    EXPECT_EQ(pos.DstRect, (RECT{112, 56, 312, 206}));
    // Per cent there and back: nothing moves.
    const IntQuad percent = pos.GetDstQuadInUnits(SIZEPOS_PERCENT);
    EXPECT_EQ(pos.ConvertToDstQuad(percent, SIZEPOS_PERCENT, pos.GetDstQuadInUnits(SIZEPOS_PIXELS)),
              pos.GetDstQuadInUnits(SIZEPOS_PIXELS));
    // The bottom-right corner dragged in the monitor (scale 0.5).
    pos.PreviewRect = RECT{0, 0, 320, 180};
    IntQuad shown = pos.GetDstQuadInUnits(SIZEPOS_MONITOR);
    EXPECT_EQ(shown.p[0].x, 56);
    shown.p[2].x += 20;
    flags = 3 | DRAG_RECTANGULAR;
    const Quad dragged = pos.ComputeDstQuadExact(shown, SIZEPOS_MONITOR, &flags);
    EXPECT_EQ(flags & DRAG_HANDLE_MASK, 3u);
    // The dragged coordinate is the new one; the others keep their exact values.
    const Quad exact = pos.GetDstQuadExact();
    EXPECT_DOUBLE_EQ(dragged.p[2].x, 352);
    EXPECT_DOUBLE_EQ(dragged.p[2].y, exact.p[2].y);
    EXPECT_DOUBLE_EQ(dragged.p[0].x, exact.p[0].x);
    EXPECT_DOUBLE_EQ(dragged.p[1].x, exact.p[1].x);
}

TEST(SizePosHandles, TurnsAndTrackerCodes)
{
    const int turned[4][9] = {{0, 1, 2, 3, 4, 5, 6, 7, 8},
                              {1, 2, 3, 0, 5, 6, 7, 4, 8},
                              {2, 3, 0, 1, 6, 7, 4, 5, 8},
                              {3, 0, 1, 2, 7, 4, 5, 6, 8}};
    for (int code = 0; code < 4; ++code)
        for (int h = 0; h < 9; ++h)
            EXPECT_EQ(CSizePos::MapHandleForRotation(h, code), turned[code][h]) << code << " " << h;
    CSizePos pos;
    const uint32_t codes[] = {1, 2, 3, 4, 6, 7, 8, 5, 9};
    for (int h = 0; h < 9; ++h)
        EXPECT_EQ(pos.GetTrackerHandleCode(h, true), codes[h]);
    EXPECT_EQ(pos.GetTrackerHandleCode(8, false), 9u | DRAG_KEEP_ASPECT);
    pos.KeepAspect = false;
    EXPECT_EQ(pos.GetTrackerHandleCode(2, false), 3u | DRAG_RECTANGULAR);
    EXPECT_EQ(pos.GetTrackerHandleCode(-1, true), 0u);
    const RECT old{10, 10, 50, 40}, larger{10, 0, 60, 40}, smaller{20, 20, 40, 30};
    EXPECT_EQ(CSizePos::GetHandleAlignFlags(larger, old, 4), 0x81u);
    EXPECT_EQ(CSizePos::GetHandleAlignFlags(smaller, old, 4), 0x80u);
    EXPECT_EQ(CSizePos::GetHandleAlignFlags(larger, old, 5), 0x11u);
    EXPECT_EQ(CSizePos::GetHandleAlignFlags(smaller, old, 7), 0x20u);
    EXPECT_EQ(CSizePos::GetHandleAlignFlags(larger, old, 0), 0xA0u);
    EXPECT_EQ(CSizePos::GetHandleAlignFlags(larger, old, 2), 0x50u);
}

// The segment of a 320 x 240 source kept inside the picture during a drag.
TEST_F(SizePosTest, ASegmentIsKeptInsideTheSourcePicture)
{
    Bind();
    const struct {
        RECT rect;
        double aspect;
        int handle;
        RECT want;
    } cases[] = {
        {{-10, -10, 100, 100}, 0, 0, {0, 0, 100, 100}},       // a corner: cut
        {{250, 20, 350, 120}, 0, 8, {220, 20, 320, 120}},     // moved out right: shifted back
        {{-30, -20, 70, 80}, 0, 8, {0, 0, 100, 100}},         // moved out top-left
        {{-10, 0, 330, 100}, 0, 8, {0, 0, 320, 100}},         // larger than the picture: cut
        {{0, -40, 320, 200}, 4.0 / 3.0, 4, {0, 0, 320, 240}}, // top above: shifted down
        {{10, 0, 400, 300}, 1.0, 5, {10, 0, 250, 240}},       // too large at 1:1: refitted
        {{10, 10, 100, 100}, 0, 42, {10, 10, 100, 100}},      // no handle
    };
    for (const auto& c : cases) {
        RECT r = c.rect;
        pos.FitSrcRectToSrcImage(&r, c.aspect, c.handle);
        EXPECT_EQ(r, c.want) << c.handle << " " << c.rect;
    }
    RECT dragged{0, -30, 320, 240};
    pos.ApplyHandleDrag(&dragged, RECT{0, 20, 320, 240}, HANDLE_TOP);
    EXPECT_EQ(dragged, (RECT{0, 0, 320, 240}));
    RECT corner{-5, 10, 100, 100};
    pos.ApplyHandleDrag(&corner, RECT{10, 20, 200, 200}, 0);
    EXPECT_EQ(corner, (RECT{10, 20, 200, 200}));
    // Dragged onto the picture's edges, not beyond them: the corner goes there.
    RECT onEdges{0, 0, 100, 100};
    pos.ApplyHandleDrag(&onEdges, RECT{10, 20, 200, 200}, 0);
    EXPECT_EQ(onEdges, (RECT{0, 0, 200, 200}));
    RECT body{30, 40, 0, 0};
    pos.ApplyHandleDrag(&body, RECT{10, 20, 110, 70}, HANDLE_MOVE);
    EXPECT_EQ(body, (RECT{30, 40, 130, 90}));
    for (auto [in, out] : {std::pair{RECT{330, 10, 400, 10}, RECT{319, 10, 320, 11}},
                           std::pair{RECT{-5, -5, 40, 300}, RECT{0, 0, 40, 240}},
                           std::pair{RECT{50, 250, 40, 260}, RECT{50, 239, 51, 240}}}) {
        pos.ClampRectToSource(&in);
        EXPECT_EQ(in, out);
    }
}

// The segment that fills the whole frame when the picture is shown in a
// destination: beyond the picture where the destination is smaller than
// the frame, turned back into the picture's own orientation.
TEST_F(SizePosTest, TheSegmentForTheWholeFrameIsGivenInThePicturesOwnOrientation)
{
    const struct {
        uint32_t turns;
        RECT dst, want;
    } cases[] = {
        {0, {100, 60, 300, 210}, {-160, -96, 864, 480}},
        {2, {100, 60, 300, 210}, {-544, -240, 480, 336}}, // upside down
        {1, {100, 60, 300, 260}, {-96, -408, 480, 360}},  // the frame's width is the picture's height
    };
    for (const auto& c : cases) {
        object->ple_PictureFlags = c.turns;
        Bind();
        ASSERT_EQ(pos.SrcRect, (RECT{0, 0, 320, 240}));
        EXPECT_EQ(pos.GetSrcRectForFullFrame(c.dst), c.want) << c.turns;
    }
}

// Where the whole picture lands when a segment of it is fitted into the
// object's placement, the 16:9 frame: a video that keeps its aspect is
// pillarboxed, one that does not is stretched over the frame, as the
// engine places them.
TEST_F(SizePosTest, TheWholePictureAroundAFittedSegment)
{
    object->ple_Flags |= PLE_KEEP_ASPECT;
    Bind();
    EXPECT_EQ(pos.GetFullSourceDstRect(RECT{80, 60, 240, 180}), (RECT{-160, -180, 800, 540}));
    EXPECT_EQ(pos.GetFullSourceDstRect(RECT{0, 0, 320, 240}), (RECT{80, 0, 560, 360}));
    // A wide segment fills the frame's width, centred in its height (0, 120
    // to 640, 240): the picture twice as large around it.
    EXPECT_EQ(pos.GetFullSourceDstRect(RECT{0, 60, 320, 120}), (RECT{0, 0, 640, 480}));
    object->ple_Flags &= ~PLE_KEEP_ASPECT;
    EXPECT_EQ(pos.GetFullSourceDstRect(RECT{0, 0, 320, 240}), (RECT{0, 0, 640, 360}));
    EXPECT_EQ(pos.GetFullSourceDstRect(RECT{80, 60, 240, 180}), (RECT{-320, -180, 960, 540}));
    // The whole picture lands where the engine puts the object without a
    // size of its own, either way.
    ResetObjectSizePosEffects(object);
    for (bool keep : {false, true}) {
        object->ple_Flags = keep ? object->ple_Flags | PLE_KEEP_ASPECT : object->ple_Flags & ~PLE_KEEP_ASPECT;
        Bind();
        EXPECT_EQ(pos.GetFullSourceDstRect(RECT{0, 0, 320, 240}), pos.DstRect) << keep;
    }
}

TEST_F(SizePosTest, ACropIsStoredAndReadBack)
{
    Bind();
    EXPECT_EQ(pos.SrcRect, (RECT{0, 0, 320, 240}));
    pos.AspectDirty = false;
    pos.SetSrcRect(RECT{-20, 10, 140, 130}, 2); // shifted inside
    EXPECT_EQ(pos.SrcRect, (RECT{0, 10, 160, 130}));
    EXPECT_EQ(pos.GetSrcRectInUnits(SIZEPOS_PERCENT), (RECT{0, 4, 50, 54}));
    EXPECT_FALSE(pos.AspectDirty); // 160 x 120 is still 4:3
    EXPECT_EQ(pos.GetSrcRectInUnits(5), (RECT{0, 0, 0, 0}));
}

// Outside source view the monitor shows the segment where the object lands.
TEST_F(SizePosTest, AMonitorRectangleBecomesASegmentAndACropMovesTheDestination)
{
    Bind();
    pos.PreviewRect = RECT{0, 0, 640, 360};
    EXPECT_EQ(pos.PreviewToSrcRect(RECT{150, 90, 250, 180}), (RECT{80, 48, 240, 192}));
    EXPECT_EQ(pos.SrcRectToPreview(pos.SrcRect), pos.DstRect);
    // Partly outside the picture: cut, at least a pixel.
    EXPECT_EQ(pos.PreviewToSrcRect(RECT{40, 40, 120, 60}), (RECT{0, 0, 32, 1}));
    // The right half cropped away: the destination loses its right half.
    pos.KeepAspect = false;
    pos.SetSrcRect(RECT{0, 0, 160, 240}, 1);
    EXPECT_EQ(pos.SrcRect, (RECT{0, 0, 160, 240}));
    EXPECT_EQ(pos.DstRect, (RECT{100, 60, 200, 210}));
    EXPECT_TRUE(pos.AspectDirty);
    // In units: per cent of the source, the unchanged edges from the segment.
    pos.SetSrcRectInUnits(RECT{0, 0, 50, 50}, 0, SIZEPOS_PERCENT, 0, 0);
    EXPECT_EQ(pos.SrcRect, (RECT{0, 0, 160, 120}));
}

// The monitor shows the whole source at its base placement; a turned
// object's shown top-left corner is its source's bottom-left one.
TEST_F(SizePosTest, InSourceViewATurnedObjectsHandlesAreTurnedBack)
{
    source.pi_Res[0] = 320;
    source.pi_Res[1] = 320; // square, so the turned placement is the same
    ResetObjectSizePosEffects(object);
    object->ple_PictureFlags = 1;
    pos.Flags = SIZEPOS_SOURCE_VIEW;
    Bind();
    pos.PreviewRect = RECT{0, 0, 640, 360};
    const RECT base = pos.SrcRectToPreview(RECT{0, 0, 320, 320});
    EXPECT_EQ(pos.PreviewToSrcRect(base), (RECT{0, 0, 320, 320}));
    // The shown top-left quarter is the source's bottom-left quarter.
    const RECT quarter{base.left, base.top, (base.left + base.right) / 2, (base.top + base.bottom) / 2};
    EXPECT_EQ(pos.PreviewToSrcRect(quarter), (RECT{0, 160, 160, 320}));
    // Handle 0 dragged inwards as shown moves the source's bottom-left corner.
    const RECT dragged{quarter.right - 80, quarter.bottom - 80, base.right, base.bottom};
    const RECT segment = pos.ComputeSrcRectFromPreview(dragged, 0, 0, RECT{0, 0, 320, 320});
    const RECT unturned = pos.PreviewToSrcRect(dragged);
    EXPECT_GT(unturned.left, 0);
    EXPECT_LT(unturned.bottom, 320);
    EXPECT_EQ(segment, (RECT{unturned.left, 0, 320, unturned.bottom}));
}

TEST_F(SizePosTest, APointInTheMonitorFindsTheObjectUnderIt)
{
    Bind();
    GetVideoOutputSettings().keepAspectForMonitor = 1;
    pos.SetPreviewRect(RECT{0, 0, 900, 270}); // offset 210, scale 0.75
    // Relative to the monitor rectangle: (90, 60) is output pixel (120, 80).
    EXPECT_EQ(pos.GetObjectAtPoint(POINT{90, 60}, 2000, SIZEPOS_MONITOR), object);
    EXPECT_EQ(pos.GetObjectAtPoint(POINT{30, 30}, 2000, SIZEPOS_MONITOR), nullptr);
    EXPECT_EQ(pos.GetObjectAtPoint(POINT{120, 80}, 2000, SIZEPOS_PIXELS), object);
    EXPECT_EQ(pos.GetObjectAtPoint(POINT{120, 80}, 2000, SIZEPOS_PERCENT), nullptr);
}

// A quadrangle with a pulled corner is stored as a corner key frame.
TEST_F(SizePosTest, AThreeDQuadrangleKeepsItsPulledCorner)
{
    Bind();
    IntQuad q = pos.GetDstQuadInUnits(SIZEPOS_PIXELS);
    q.p[0].x += 30;
    pos.SetDstQuad3D(q, pos.Position, SIZEPOS_PIXELS, 1 | DRAG_KEEP_ASPECT, 0);
    // Key points at the position, on the corner curves as well.
    EXPECT_TRUE(GetRubberCurve(object, FX_3D_VIDEO_LEFT, false) || GetRubberCurve(object, FX_3D_VIDEO_TOP, false));
    EXPECT_EQ(pos.GetFirstKeyframe(), pos.Position);
    const IntQuad got = pos.GetDstQuadInUnits(SIZEPOS_PIXELS);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got.p[i].x, q.p[i].x, 1) << i;
        EXPECT_NEAR(got.p[i].y, q.p[i].y, 1) << i;
    }
}

// A quadrangle drawn freely gives the object the aspect it now has, flat
// or as corner key frames; drawn keeping the aspect, the aspect stays.
TEST_F(SizePosTest, AFreelyDrawnQuadrangleTakesItsAspect)
{
    int32_t start = 60000;
    for (bool threeD : {false, true})
        for (uint32_t keep : {0u, DRAG_KEEP_ASPECT}) {
            PlayListEntry* o = b->Add(0, start, start + 49000, MF_VIDEO);
            start += 60000;
            o->ple_PI = &source;
            SetObjectSizePosFromScale(o, b->vip, 0, SIZE{640, 360}, -1.0, 100, 60, 200, 150);
            pos.SetObject(o, nullptr, nullptr, 0);
            ASSERT_DOUBLE_EQ(pos.GetAspect(), 4.0 / 3.0);
            IntQuad q = pos.GetDstQuadInUnits(SIZEPOS_PIXELS);
            q.p[1].x += 100; // the right edge pulled out
            q.p[2].x += 100;
            const uint32_t flags = 7 | DRAG_RECTANGULAR | keep;
            if (threeD)
                pos.SetDstQuad3D(q, pos.Position, SIZEPOS_PIXELS, flags, 0);
            else
                pos.SetDstQuad(q, SIZEPOS_PIXELS, flags);
            EXPECT_EQ(pos.DstRect.right - pos.DstRect.left, 300) << threeD << " " << keep;
            EXPECT_DOUBLE_EQ(pos.Aspect, keep ? 4.0 / 3.0 : 2.0) << threeD << " " << keep;
        }
}

// A key frame at the base placement is the neutral size and position and
// never carries corner offsets.
TEST_F(SizePosTest, KeyFramesAtTheBasePlacementAreNeutralAndMoveNoFurtherThanANeighbour)
{
    ResetObjectSizePosEffects(object);
    Bind();
    const RECT base = pos.DstRect;
    // Static values that the base does not include: the point holds the
    // default, not what would land the object there.
    SetObjectSizePosFromScale(object, b->vip, 0, SIZE{640, 360}, -1.0, 100, 60, 200, 150);
    SFXSetActive(object, FX_3D_VIDEO_LEFT);
    object->ple_FXValues[FX_3D_VIDEO_LEFT] = 5000;
    pos.SetDstRectKeyframeAt(base, 2000, SIZEPOS_PIXELS, SIZEPOS_PIXELS, 0, 0);
    for (int32_t id : {RFX_X_POSITION, RFX_Y_POSITION, RFX_WIDTH, RFX_HEIGHT})
        EXPECT_EQ(GetObjectCurveValueAt(object, 2000, id), GetEffectDefaultValue(id, 0)) << id;
    for (int32_t id : {FX_3D_VIDEO_LEFT, FX_3D_VIDEO_TOP, FX_3D_VIDEO_RIGHT, FX_3D_VIDEO_BOT}) {
        const RubberCurve* corner = GetRubberCurve(object, id, false);
        ASSERT_NE(corner, nullptr) << id;
        EXPECT_EQ(corner->rb_PointCount, 1) << id;
        EXPECT_EQ(GetObjectCurveValueAt(object, 2000, id), 0) << id;
    }
    // The base is stretched to 16:9; a free rectangle is not fitted to it.
    pos.KeepAspect = false;
    pos.SetDstRectKeyframeAt(RECT{50, 40, 250, 190}, 9000, SIZEPOS_PIXELS, SIZEPOS_PIXELS, 0, 0);
    EXPECT_EQ(pos.GetKeyframeCount(), 2);
    EXPECT_EQ(pos.GetFirstKeyframe(), 2000);
    EXPECT_EQ(pos.GetNextKeyframe(2000), 9000);
    pos.Position = 9000;
    EXPECT_EQ(pos.GetDstRect(), (RECT{50, 40, 250, 190}));
    EXPECT_TRUE(pos.MoveKeyframe(9000, 5000));
    EXPECT_EQ(pos.GetLastKeyframe(), 5000);
    pos.DeleteKeyframe(2000);
    EXPECT_EQ(pos.GetKeyframeCount(), 1);
    EXPECT_EQ(pos.GetFirstKeyframe(), 5000);
    EXPECT_FALSE(pos.MoveKeyframe(9000, 6000));
}

} // namespace
