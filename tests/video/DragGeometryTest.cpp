// Dragged quadrangles turned back into size, position and 3D corner values,
// read back through the placement the renderer uses.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "video/DragGeometry.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr SIZE kOutput{640, 360};
constexpr double kAspect = -1.0; // square pixels

Quad RectQuad(double l, double t, double r, double b) { return QuadOfRect(DoubleRect{l, t, r, b}); }

void ExpectQuadNear(const Quad& got, const Quad& want, double tolerance, const std::string& what)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got.p[i].x, want.p[i].x, tolerance) << what << " corner " << i;
        EXPECT_NEAR(got.p[i].y, want.p[i].y, tolerance) << what << " corner " << i;
    }
}

class DragGeometryTest : public ModelFixture {
protected:
    PlayListEntry* Placed(ArrangementBuilder& b, double l, double t, double r, double bottom)
    {
        source.pi_Kind = PROJEKT_KIND_VIP;
        source.pi_Res[0] = 320;
        source.pi_Res[1] = 240;
        PlayListEntry* o = b.Add(0, 0, 10000, MF_VIDEO);
        o->ple_PI = &source;
        SetObjectSizePosFromScale(o, b.vip, 0, kOutput, kAspect, l, t, r - l, bottom - t);
        return o;
    }
    Quad Corners(ArrangementBuilder& b, PlayListEntry* o)
    {
        return GetObjectCornersAt(o, b.vip, 0, kOutput, kAspect, SOURCE_RECT_UNROUNDED);
    }
    ProjektInfo source{};
};

// The handle's corner or edge moved by (20, 15) outwards and inwards; the
// result is the dragged rectangle, and with the aspect kept the rectangle of
// that aspect inside it, anchored at the fixed side.
TEST_F(DragGeometryTest, HandlesRoundTripThroughTheEffectValues)
{
    struct Case {
        uint32_t handle;
        double dx, dy; // movement of the dragged corner or edge
    };
    const Case cases[] = {{1, -20, -15}, {2, 20, -15}, {3, 20, 15}, {4, -20, 15},  {5, -30, 0},
                          {6, 0, -24},   {7, 40, 0},   {8, 0, 30},  {3, -40, -15}, {1, 30, 10}};
    const double aspect = 4.0 / 3;
    for (const Case& c : cases)
        for (bool keep : {false, true}) {
            ArrangementBuilder b(1);
            PlayListEntry* o = Placed(b, 100, 60, 300, 210); // 200 x 150: 4:3
            DoubleRect want{100, 60, 300, 210};
            const uint32_t h = c.handle;
            if (h == 1 || h == 4 || h == 5)
                want.left += c.dx;
            if (h == 2 || h == 3 || h == 7)
                want.right += c.dx;
            if (h == 1 || h == 2 || h == 6)
                want.top += c.dy;
            if (h == 3 || h == 4 || h == 8)
                want.bottom += c.dy;
            const Quad dragged = QuadOfRect(want);
            if (keep) {
                const double w = want.right - want.left, ht = want.bottom - want.top;
                double fw = w, fh = ht;
                if (h <= 4)
                    (w / ht > aspect) ? fw = ht* aspect : fh = w / aspect;
                else if (h == 5 || h == 7)
                    fh = w / aspect;
                else
                    fw = ht * aspect;
                // The fixed corner stays; an edge drag stays centred across.
                const bool fromRight = h == 1 || h == 4 || h == 5;
                const bool fromBottom = h == 1 || h == 2 || h == 6;
                const double cx = (want.left + want.right) / 2, cy = (want.top + want.bottom) / 2;
                const double left = h == 6 || h == 8 ? cx - fw / 2 : fromRight ? want.right - fw : want.left;
                const double top = h == 5 || h == 7 ? cy - fh / 2 : fromBottom ? want.bottom - fh : want.top;
                want = DoubleRect{left, top, left + fw, top + fh};
            }
            const uint32_t flags = h | (keep ? DRAG_KEEP_ASPECT : DRAG_RECTANGULAR);
            ASSERT_EQ(SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, dragged, aspect, flags), S_OK);
            ExpectQuadNear(Corners(b, o), QuadOfRect(want), 1.0,
                           "handle " + std::to_string(h) + (keep ? " keeping aspect" : ""));
            EXPECT_FALSE(SFXIsActive(o, FX_3D_VIDEO_LEFT));
        }
}

TEST_F(DragGeometryTest, AFreeQuadrangleBecomesCornerValuesAndARectangleClearsThem)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Placed(b, 100, 60, 300, 210);
    // Left-top pulled in, right-bottom pulled up: a quadrangle inside its bounds.
    const Quad pulled{{{130, 60}, {300, 80}, {300, 190}, {100, 210}}};
    ASSERT_EQ(SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, pulled, 0, 0), S_OK);
    EXPECT_TRUE(SFXIsActive(o, FX_3D_VIDEO_LEFT));
    ExpectQuadNear(Corners(b, o), pulled, 1.0, "pulled");
    ASSERT_EQ(SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, RectQuad(50, 50, 250, 200), 0, 0), S_OK);
    EXPECT_FALSE(SFXIsActive(o, FX_3D_VIDEO_LEFT));
    ExpectQuadNear(Corners(b, o), RectQuad(50, 50, 250, 200), 1.0, "rectangle");
    ResetObjectGeometry(o);
    EXPECT_EQ(o->ple_FXValues[FX_3D_VIDEO_TOP], 0);
    EXPECT_FALSE(SFXIsActive(o, RFX_WIDTH));
}

TEST_F(DragGeometryTest, AMoveChangesOnlyThePosition)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Placed(b, 100, 60, 300, 210);
    const int32_t width = o->ple_FXValues[RFX_WIDTH], height = o->ple_FXValues[RFX_HEIGHT];
    // A move hands over the shifted (and here also squeezed) quadrangle; only its left-top counts.
    ASSERT_EQ(SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, RectQuad(130, 50, 200, 120), 0, DRAG_MOVE),
              S_OK);
    EXPECT_EQ(o->ple_FXValues[RFX_WIDTH], width);
    EXPECT_EQ(o->ple_FXValues[RFX_HEIGHT], height);
    EXPECT_FALSE(SFXIsActive(o, FX_3D_VIDEO_LEFT));
    ExpectQuadNear(Corners(b, o), RectQuad(130, 50, 330, 200), 1.0, "moved");
}

// On curve points, a move of an object with a corner point at the position
// moves its x and y curves and adds no point to its size curves.
TEST_F(DragGeometryTest, AMoveOnCurvePointsLeavesTheSizeCurvesAlone)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Placed(b, 100, 60, 300, 210);
    const auto points = [o](int32_t id) {
        int n = 0;
        if (RubberCurve* curve = GetRubberCurve(o, id, false))
            for (auto* p = FirstEntry<RubberPoint>(&curve->rb_Points); p; p = NextEntry(p))
                ++n;
        return n;
    };
    for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
        RubberSetActive(o, id);
        AddCurvePointById(o, id, 0, 0, 0, 0.0, false);
        AddCurvePointById(o, id, 10000, 0, 0, 1.0, false);
    }
    RubberSetActive(o, FX_3D_VIDEO_LEFT);
    AddCurvePointById(o, FX_3D_VIDEO_LEFT, 5000, 0, 0, 0.5, false);
    const Quad before = GetObjectCornersAt(o, b.vip, 5000, kOutput, kAspect, SOURCE_RECT_UNROUNDED);
    const Quad moved = RectQuad(before.p[0].x + 40, before.p[0].y + 20, before.p[2].x + 40, before.p[2].y + 20);
    ASSERT_EQ(SetObjectGeometryPointsFromQuad(o, b.vip, 5000, kOutput, kAspect, moved, 0, DRAG_MOVE), S_OK);
    EXPECT_EQ(points(RFX_WIDTH), 2);
    EXPECT_EQ(points(RFX_HEIGHT), 2);
    ExpectQuadNear(GetObjectCornersAt(o, b.vip, 5000, kOutput, kAspect, SOURCE_RECT_UNROUNDED), moved, 1.0, "moved");
}

TEST_F(DragGeometryTest, ADraggedSideCollapsesOntoTheFixedOneInsteadOfFlipping)
{
    // The left edge dragged past the right edge.
    const Quad past = RectQuad(350, 60, 300, 210);
    const Quad q = ConstrainDraggedQuad(past, 5 | DRAG_RECTANGULAR);
    EXPECT_DOUBLE_EQ(q.p[0].x, 300);
    EXPECT_DOUBLE_EQ(q.p[3].x, 300);
    EXPECT_DOUBLE_EQ(q.p[1].x, 300);
    // The bottom edge above the top: bottom corners take the top's y.
    const Quad up = ConstrainDraggedQuad(RectQuad(0, 100, 50, 40), 8 | DRAG_RECTANGULAR);
    EXPECT_DOUBLE_EQ(up.p[2].y, 100);
    EXPECT_DOUBLE_EQ(up.p[3].y, 100);
    // Handle 0 leaves any shape alone.
    const Quad skew{{{1, 2}, {9, 3}, {8, 7}, {0, 9}}};
    ExpectQuadNear(ConstrainDraggedQuad(skew, DRAG_RECTANGULAR), skew, 0, "none");

    ArrangementBuilder b(1);
    PlayListEntry* o = Placed(b, 100, 60, 300, 210);
    const Quad before = Corners(b, o);
    SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, past, 0, 5 | DRAG_RECTANGULAR);
    // A picture of no width is not stored: the object keeps its last shape, never a mirrored one.
    const Quad after = Corners(b, o);
    EXPECT_LE(after.p[0].x, after.p[1].x);
    ExpectQuadNear(after, before, 1.0, "collapsed");
}

TEST_F(DragGeometryTest, AZRotatedPictureIsDraggedInItsOwnFrame)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Placed(b, 200, 100, 400, 250);
    SetObjectRotationDegrees(o, 0, RFX_ROTATION_Z, 30);
    const Quad shown = Corners(b, o);
    // The picture's own axes on screen (a positive angle turns it clockwise here).
    const double angle = DegreesToRadians(30);
    const DPoint across{std::cos(angle), std::sin(angle)}, down{-std::sin(angle), std::cos(angle)};
    // Dragging the right-bottom corner 20 pixels further across and 15 down
    // the picture grows it about the fixed left-top corner.
    Quad wanted = shown;
    for (int i : {1, 2})
        wanted.p[i].x += 20 * across.x, wanted.p[i].y += 20 * across.y;
    for (int i : {2, 3})
        wanted.p[i].x += 15 * down.x, wanted.p[i].y += 15 * down.y;
    ASSERT_EQ(SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, wanted, 0, 3 | DRAG_RECTANGULAR), S_OK);
    ExpectQuadNear(Corners(b, o), wanted, 1.0, "turned");
}

TEST_F(DragGeometryTest, ATiltedPictureFollowsTheDraggedCornerAndKeepsTheOppositeOne)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Placed(b, 200, 100, 400, 250);
    SetObjectRotationDegrees(o, 0, FX_ROTATION_Y, 20);
    const Quad shown = Corners(b, o);
    Quad wanted = shown;
    wanted.p[2].x += 25;
    wanted.p[2].y += 10;
    ASSERT_EQ(SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, wanted, 0, 3), S_OK);
    const Quad after = Corners(b, o);
    EXPECT_NEAR(after.p[0].x, shown.p[0].x, 1.0);
    EXPECT_NEAR(after.p[0].y, shown.p[0].y, 1.0);
    EXPECT_NEAR(after.p[2].x, wanted.p[2].x, 2.0);
    EXPECT_NEAR(after.p[2].y, wanted.p[2].y, 2.0);
    // A corner dragged far past the opposite one cannot be reached: nothing changes.
    const int32_t width = o->ple_FXValues[RFX_WIDTH], x = o->ple_FXValues[RFX_X_POSITION];
    Quad flipped = after;
    flipped.p[2].x = after.p[0].x - 300;
    EXPECT_EQ(SetObjectGeometryFromQuad(o, b.vip, 0, kOutput, kAspect, flipped, 0, 3), E_FAIL);
    EXPECT_EQ(o->ple_FXValues[RFX_WIDTH], width);
    EXPECT_EQ(o->ple_FXValues[RFX_X_POSITION], x);
}

TEST(DragMaps, LinearMapsAndRectangleMaps)
{
    EXPECT_DOUBLE_EQ(MapLinear(0, 0, 10, 100, 200), 100);
    EXPECT_DOUBLE_EQ(MapLinear(10, 0, 10, 100, 200), 200);
    EXPECT_DOUBLE_EQ(MapLinear(2.5, 0, 10, 100, 200), 125);
    EXPECT_DOUBLE_EQ(MapLinear(5, 3, 3, 7, 9), 7);
    const RECT r = MapRectBetweenRects(RECT{10, 10, 30, 20}, RECT{0, 0, 100, 50}, RECT{0, 0, 200, 200});
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 80);
    const RECT none = MapRectBetweenRects(RECT{1, 1, 2, 2}, RECT{0, 0, 0, 10}, RECT{0, 0, 5, 5});
    EXPECT_EQ(none.right, 0);
}

} // namespace
