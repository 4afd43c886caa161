// Object geometry and the quadrangle kit: fits, quarter turns, effect value
// encodings, rotations and perspective, and an object's placement from
// its size, position and crop effects.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/EffectValues.h"
#include "model/OldDataConversion.h"
#include "model/OldGeometry.h"
#include "model/Projekt.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// RECT is a plain C struct without an equality operator, so the edges are compared one by one. The
// match is exact: a result one pixel off fails.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(GeometryKit, TransformRectanglesEncloseLieInsideOrTakeTheNearestPixels)
{
    // Each row feeds x and width to both axes, so the expected rectangles are square. The span 0.5
    // to 2.5 gives 0 to 3 when enclosing (floor, ceiling), 1 to 2 when staying inside (ceiling,
    // floor) and 1 to 3 when rounding. Without the tolerance, the end at 2.0000005 would be
    // enclosed by 3 instead of 2. The negative row shows a true floor: -1.5 goes to -2, where
    // truncation would give -1.
    const struct {
        double x, width, selector;
        RECT expected;
    } cases[] = {
        {0.5, 2.0, TRANSFORM_ENCLOSE, {0, 0, 3, 3}},
        {0.5, 2.0, TRANSFORM_INSIDE, {1, 1, 2, 2}},
        {0.5, 2.0, TRANSFORM_NEAREST, {1, 1, 3, 3}},
        {0.0, 2.0000005, TRANSFORM_ENCLOSE, {0, 0, 2, 2}}, // within the tolerance of a whole pixel
        {-1.5, 1.0, TRANSFORM_ENCLOSE, {-2, -2, 0, 0}},
    };
    for (const auto& c : cases) {
        RECT out{};
        SetupTransformRect(c.x, c.x, c.width, c.width, &out, c.selector);
        EXPECT_TRUE(Same(out, c.expected)) << c.x << " " << c.width << " " << c.selector;
    }
    // A null output pointer must be accepted. There is no result to compare, so the check is that
    // the call returns.
    SetupTransformRect(0, 0, 1, 1, nullptr, TRANSFORM_ENCLOSE); // nothing to fill
}

TEST(GeometryKit, FitsRectanglesToAnAspect)
{
    struct Case {
        RECT rect;
        double aspect;
        uint32_t flags;
        RECT expected;
    };
    // At 4:3 a width of 720 needs 540 lines, and the 36 spare ones split into 18 above and below.
    // At 16:9 it needs 405, half of the spare 171 is 85.5, and the top lands on 86. Filling takes
    // the height instead: 576 * 16 / 9 = 1024, which overhangs by 152 on each side. The 200 x 100
    // result starts at the left edge and the 50 x 100 one ends at the right edge, neither being
    // centred. An aspect of zero yields an empty rectangle.
    const Case cases[] = {
        {{0, 0, 720, 576}, 4.0 / 3, FIT_INSIDE, {0, 18, 720, 558}},
        {{0, 0, 720, 576}, 16.0 / 9, FIT_INSIDE, {0, 86, 720, 491}},
        {{0, 0, 720, 576}, 16.0 / 9, FIT_FILL, {-152, 0, 872, 576}},
        {{0, 0, 100, 100}, 2.0, FIT_FULL_HEIGHT | 0x10, {0, 0, 200, 100}},
        {{0, 0, 100, 100}, 0.5, FIT_INSIDE | 0x20 | 0x80, {50, 0, 100, 100}},
        {{0, 0, 100, 100}, 0.0, FIT_INSIDE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT r = FitRectToAspect(c.rect, c.aspect, c.flags);
        EXPECT_TRUE(Same(r, c.expected)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(GeometryKit, TurnsRectanglesByQuarters)
{
    // One turn is clockwise and maps a point (x, y) of a 100 x 50 frame to (50 - y, x) in a 50 x
    // 100 frame. The rectangle's y range 0 to 20 therefore becomes x 30 to 50. Three turns map to
    // (y, 100 - x), which gives 90 to 100 vertically.
    EXPECT_TRUE(Same(RotateRect90(RECT{0, 0, 10, 20}, SIZE{100, 50}, 1), RECT{30, 0, 50, 10}));
    EXPECT_TRUE(Same(RotateRect90(RECT{0, 0, 10, 20}, SIZE{100, 50}, 2), RECT{90, 30, 100, 50}));
    EXPECT_TRUE(Same(RotateRect90(RECT{0, 0, 10, 20}, SIZE{100, 50}, 3), RECT{0, 90, 20, 100}));
    // A frame without width has no place to turn in, so the result is empty instead of a rectangle
    // with shifted edges.
    EXPECT_TRUE(Same(RotateRect90(RECT{0, 0, 10, 20}, SIZE{0, 50}, 1), RECT{0, 0, 0, 0}));
    // This variant has no frame and turns about the rectangle's own centre. Around (10, 5), a 20 x
    // 10 rectangle becomes 10 x 20, so its top moves to -5.
    const DoubleRect q = RotateRectQuarter(DoubleRect{0, 0, 20, 10}, 1);
    EXPECT_DOUBLE_EQ(q.left, 5);
    EXPECT_DOUBLE_EQ(q.top, -5);
    EXPECT_DOUBLE_EQ(q.right, 15);
    EXPECT_DOUBLE_EQ(q.bottom, 15);
    // An odd number of turns inverts the aspect. Zero has no inverse and gives a large finite
    // number instead of a division by zero; an even number of turns leaves the aspect as it is.
    EXPECT_DOUBLE_EQ(AspectForRotation(0.0, 1), 1000000.0);
    EXPECT_DOUBLE_EQ(AspectForRotation(2.0, 3), 0.5);
    EXPECT_DOUBLE_EQ(AspectForRotation(2.0, 2), 2.0);
    // A rectangle record turns with its frame; the second size only when given.
    FrameRectRecord record{RECT{0, 0, 10, 20}, SIZE{100, 50}, SIZE{8, 6}, 7};
    // The rectangle is turned within the old 100 x 50 frame, and both sizes then swap their sides:
    // the frame's cx becomes 50 and the second size's cx becomes 6. The last field falls back from
    // 7 to 0.
    RotateFrameRectRecord(&record, 1);
    EXPECT_TRUE(Same(record.rect, RECT{30, 0, 50, 10}));
    EXPECT_EQ(record.frame.cx, 50);
    EXPECT_EQ(record.second.cx, 6);
    EXPECT_EQ(record.last, 0);
    // A second size with a zero side counts as not given. It stays {0, 6}; a swap would have made
    // its cy 0.
    record = FrameRectRecord{RECT{0, 0, 10, 20}, SIZE{100, 50}, SIZE{0, 6}, 7};
    RotateFrameRectRecord(&record, 3);
    EXPECT_TRUE(Same(record.rect, RECT{0, 90, 20, 100}));
    EXPECT_EQ(record.frame.cx, 50);
    EXPECT_EQ(record.second.cy, 6);
}

TEST(GeometryKit, EncodesEffectValuesAndAspects)
{
    // An effect value v stands for the factor 1 + v / 32768, so zero is neutral and -32768
    // collapses to nothing. The way back for 0.5 is (0.5 - 1) * 32768 = -16384.
    EXPECT_DOUBLE_EQ(EffectValueToFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(EffectValueToFactor(-32768), 0.0);
    EXPECT_EQ(EffectValueToPoint(0.5), -16384);
    // The factor is the wanted aspect over the one the pixels have: 1.778 / 1.25 = 1.422, which
    // widens 720 to 1024 below. An aspect of 20 is not accepted and gives the neutral factor 1.
    EXPECT_DOUBLE_EQ(GetAspectCorrectionFactor(SIZE{720, 576}, 16.0 / 9), (16.0 / 9) / (720.0 / 576));
    EXPECT_DOUBLE_EQ(GetAspectCorrectionFactor(SIZE{720, 576}, 20.0), 1.0);
    const SIZE wide = CorrectSizeForAspect(SIZE{720, 576}, 16.0 / 9);
    EXPECT_EQ(wide.cx, 1024);
    EXPECT_EQ(wide.cy, 576);
    EXPECT_TRUE(IsAspectOfSize(720, 405, 16.0 / 9));
    EXPECT_FALSE(IsAspectOfSize(720, 576, 16.0 / 9));
    EXPECT_TRUE(DoAspectRangesOverlap(SIZE{1920, 1080}, SIZE{1280, 720}));
    EXPECT_FALSE(DoAspectRangesOverlap(SIZE{720, 576}, SIZE{1280, 720}));
}

TEST(GeometryKit, ConvertsAndChecksRotationValues)
{
    // A full turn of exactly 360 is kept and not folded to 0, while 720 does become 0. Callers can
    // therefore meet both ends of the range.
    EXPECT_DOUBLE_EQ(NormalizeDegrees(-90), 270);
    EXPECT_DOUBLE_EQ(NormalizeDegrees(720), 0);
    EXPECT_DOUBLE_EQ(NormalizeDegrees(360), 360);
    // The two kinds of rotation have different scales. A full Z turn is 65536 units, so 90 degrees
    // are 16384; X and Y count 200 units per degree, so -45 degrees are -9000.
    EXPECT_EQ(DegToEffectValue(90, ROTATION_Z_UNITS), 16384);
    EXPECT_EQ(DegToEffectValue(-45, ROTATION_XY_UNITS), -9000);
    // The inputs lie outside 32 bits, hence the 64-bit argument. What comes back is the amount by
    // which the limit is passed: 0 for 2^31 and 65536 for the value below -2^31. Inputs and
    // results here are whole turns of 65536 units, so the picture's angle does not change.
    EXPECT_EQ(CheckRotationValue(int64_t{1} << 31, RFX_ROTATION_Z), 0);
    EXPECT_EQ(CheckRotationValue(-(int64_t{1} << 31) - 65536, RFX_ROTATION_Z), 65536);
    EXPECT_EQ(CheckRotationValue(1234, FX_ROTATION_X), 1234);
}

TEST(GeometryKit, BoundsTurnsAndContainment)
{
    // All x values are negative on purpose: a maximum that started from 0 would report 0 as the
    // right edge instead of -20.
    const Quad left{{{-50, 10}, {-20, 10}, {-20, 40}, {-50, 40}}};
    const DoubleRect b = GetQuadBounds(left);
    EXPECT_DOUBLE_EQ(b.right, -20);
    EXPECT_DOUBLE_EQ(b.left, -50);
    // A positive angle turns counter-clockwise on screen (y downwards).
    const DPoint p = RotatePoint(DPoint{10, 0}, Pi() / 2, DPoint{0, 0});
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, -10, 1e-9);
    // The square turns about its centre (5, 5), and half its diagonal is 7.07. Its upper tip
    // reaches y = -2.07, so (5, -1.5) is inside although it lies above the original square, while
    // (0.5, 0.5) near the old corner is now outside.
    const Quad diamond = RotateRectToQuad(DoubleRect{0, 0, 10, 10}, Pi() / 4);
    EXPECT_TRUE(IsPointInQuad(diamond, DPoint{5, 5}));
    EXPECT_TRUE(IsPointInQuad(diamond, DPoint{5, -1.5}));
    EXPECT_FALSE(IsPointInQuad(diamond, DPoint{0.5, 0.5}));
    // A quadrangle whose corners all coincide contains nothing, not even that one point. A proper
    // one includes its border, as the corner (10, 10) in the next check shows.
    EXPECT_FALSE(IsPointInQuad(Quad{}, DPoint{0, 0}));
    EXPECT_TRUE(IsPointInQuad(QuadOfRect(DoubleRect{0, 0, 10, 10}), DPoint{10, 10}));
    EXPECT_TRUE(DoesQuadCoverRect(QuadOfRect(DoubleRect{-1, -1, 11, 11}), RECT{0, 0, 10, 10}));
    EXPECT_FALSE(DoesQuadCoverRect(diamond, RECT{0, 0, 10, 10}));
    // The width is the length of an edge, still 10 after the turn, and not the 14.14 of the
    // bounding box.
    EXPECT_NEAR(GetQuadWidth(diamond), 10, 1e-9);
}

TEST(GeometryKit, ProjectsOnlyFromInFront)
{
    // The flat quadrangle lies in the plane z = 0 with the eye 500 in front of its centre. Points
    // in that plane project onto themselves, so the corner stays at 100.
    CDbl3DQuad q = CDbl3DQuad::FromQuad(QuadOfRect(DoubleRect{0, 0, 100, 100}));
    Quad out{};
    EXPECT_EQ(q.GetPerspectiveQuad(&out, D3Point{50, 50, 500}), S_OK);
    EXPECT_DOUBLE_EQ(out.p[2].x, 100);
    // The turn by 60 degrees moves the side edges 50 * sin 60 = 43.3 towards or away from the eye.
    // Their heights become about 109 and 92, and the check asks for a difference without fixing
    // which side is nearer.
    q.RotateY(Pi() / 3, q.GetCenter());
    EXPECT_EQ(q.GetPerspectiveQuad(&out, D3Point{50, 50, 500}), S_OK);
    // The near edge grows, the far edge shrinks.
    EXPECT_NE(std::fabs(out.p[1].y - out.p[2].y), std::fabs(out.p[0].y - out.p[3].y));
    CDbl3DQuad high = CDbl3DQuad::FromQuad(QuadOfRect(DoubleRect{0, 0, 100, 100}));
    // Every corner now lies behind the eye at z = 500. The projection has to report failure,
    // because dividing by the negative distance would give a mirrored picture.
    for (D3Point& c : high.p)
        c.z = 600;
    EXPECT_EQ(high.GetPerspectiveQuad(&out, D3Point{50, 50, 500}), E_FAIL);
}

class ObjectGeometryTest : public ModelFixture {
protected:
    // The source is 320 x 240, an aspect of 4:3 that differs from the 16:9 outputs used below, so
    // fitting and stretching give different results. The object points at the fixture's own source
    // record and shares it with any other object of the test.
    PlayListEntry* VideoObject(ArrangementBuilder& b)
    {
        source.pi_Kind = PROJEKT_KIND_VIP;
        source.pi_Res[0] = 320;
        source.pi_Res[1] = 240;
        PlayListEntry* o = b.Add(0, 0, 10000, MF_VIDEO);
        o->ple_PI = &source;
        return o;
    }
    // Both steps are needed, since a value stored under a passive effect does not count for the
    // placement. The value is written last and so stands whatever the activation leaves there.
    void Set(PlayListEntry* o, int32_t id, int32_t value)
    {
        SFXSetActive(o, id);
        o->ple_FXValues[id] = value;
    }
    ProjektInfo source{};
};

TEST_F(ObjectGeometryTest, SizeAndPositionEffectsPlaceTheObject)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = VideoObject(b);
    const SIZE output{640, 360};
    DoubleRect r = GetObjectDestQuad(o, b.vip, 100, output, -1.0, 0, 0);
    EXPECT_DOUBLE_EQ(r.left, 0);
    EXPECT_DOUBLE_EQ(r.right, 640);
    // Half of 640 is 320 wide, and the centre moves from 320 by 8192 / 32768 * 640 = 160 to the
    // right. A quarter of 360 is 90 high, with its centre raised from 180 to about -180. The
    // largest value 32767 falls just short of a whole height, and rounding still brings the top to
    // -225.
    Set(o, RFX_WIDTH, EffectValueToPoint(0.5));
    Set(o, RFX_HEIGHT, EffectValueToPoint(0.25));
    Set(o, RFX_X_POSITION, 8192);  // a quarter of the width to the right
    Set(o, RFX_Y_POSITION, 32767); // a whole height up
    r = GetObjectDestQuad(o, b.vip, 100, output, -1.0, 0, 0);
    EXPECT_DOUBLE_EQ(r.left, 320 + 160 - 160);
    EXPECT_DOUBLE_EQ(r.right, 320 + 160 + 160);
    EXPECT_DOUBLE_EQ(r.top, std::round(180 - 360 - 45));
    EXPECT_DOUBLE_EQ(r.bottom - r.top, 90);
    // The writer puts it back where it is asked to go.
    SetObjectSizePosFromScale(o, b.vip, 100, output, -1.0, 40, 30, 200, 100);
    r = GetObjectDestQuad(o, b.vip, 100, output, -1.0, 0, 0);
    EXPECT_NEAR(r.left, 40, 1);
    EXPECT_NEAR(r.top, 30, 1);
    EXPECT_NEAR(r.right - r.left, 200, 1);
    EXPECT_NEAR(r.bottom - r.top, 100, 1);
    // Resetting does two things, both checked: the effects are switched off and their values go
    // back to the neutral 0.
    ResetObjectSizePosEffects(o);
    EXPECT_FALSE(SFXIsActive(o, RFX_WIDTH));
    EXPECT_EQ(o->ple_FXValues[RFX_X_POSITION], 0);
}

TEST_F(ObjectGeometryTest, APictureKeepsItsAspectWithBarsUnlessTheyAreThin)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = VideoObject(b);
    // With the aspect kept, a height of 360 allows a width of 480, and the spare 160 pixels split
    // into bars of 80. Without this switch the same picture is stretched over the whole output.
    SetObjectKeepAspect(o, true);
    const SIZE output{640, 360};
    DoubleRect r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_DOUBLE_EQ(r.left, 80); // 4:3 pillar-boxed in 16:9
    EXPECT_DOUBLE_EQ(r.right, 560);
    GetVideoGeometrySettings().stretchThreshold = 2; // bars below half the width are dropped
    r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_DOUBLE_EQ(r.left, 0);
    // The settings are shared by the whole process, so the threshold has to return to 0 or later
    // tests would lose their bars.
    GetVideoGeometrySettings().stretchThreshold = 0;
}

TEST_F(ObjectGeometryTest, TheFillSwitchCropsALandscapePictureToThePlacement)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = VideoObject(b);
    SetObjectKeepAspect(o, true);
    o->ple_Flags |= PLE_FILL_MODE;
    const SIZE output{640, 360};
    DoubleRect r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_DOUBLE_EQ(r.left, 0); // 4:3 filling 16:9: full width, cut above and below
    EXPECT_DOUBLE_EQ(r.right, 640);
    EXPECT_DOUBLE_EQ(r.top, -60);
    EXPECT_DOUBLE_EQ(r.bottom, 420);
    // Turned upright the picture is portrait: it fits inside again.
    o->ple_PictureFlags = 1;
    r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_DOUBLE_EQ(r.top, 0);
    EXPECT_DOUBLE_EQ(r.bottom, 360);
    EXPECT_LT(r.right - r.left, 360);
}

TEST_F(ObjectGeometryTest, TheSizeWritersRestoreACollapsedSizeAndTakeTheOldRuleForOldCurves)
{
    InstallVideoGeometryServices();
    ArrangementBuilder b(1);
    PlayListEntry* o = VideoObject(b);
    const SIZE output{640, 360};
    // A width value of -32768 collapses the object; the writer starts again
    // from the neutral width.
    Set(o, RFX_WIDTH, -32768);
    DoubleRect r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_DOUBLE_EQ(r.right - r.left, 0);
    // The width to reach is 200 / 640 = 0.3125 of the output. It cannot be found by scaling the
    // current width, which is 0.
    SetObjectWidthForScale(o, b.vip, 0, output, -1.0, 200);
    r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_NEAR(r.right - r.left, 200, 1);
    // A switched-off size effect keeps its value, which the writer does not
    // take for the current size.
    for (int32_t id : {RFX_WIDTH, RFX_HEIGHT}) {
        SFXSetPassive(o, id);
        o->ple_FXValues[id] = EffectValueToPoint(1.5);
    }
    SetObjectSizePosFromScale(o, b.vip, 0, output, -1.0, 10, 20, 320, 90);
    r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_NEAR(r.right - r.left, 320, 1);
    EXPECT_NEAR(r.bottom - r.top, 90, 1);
    EXPECT_NEAR(r.left, 10, 1);
    ResetObjectSizePosEffects(o);
    // A switched-off effect whose value is already the wanted one is switched on.
    SFXSetPassive(o, RFX_WIDTH);
    o->ple_FXValues[RFX_WIDTH] = EffectValueToPoint(0.5);
    SetObjectWidthForScale(o, b.vip, 0, output, -1.0, 320);
    EXPECT_TRUE(SFXIsActive(o, RFX_WIDTH));
    EXPECT_NEAR(GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0).right, 480, 1);
    // An object whose size curve is still old-style is written by the old
    // rule: its static values are old size values, and the result is placed
    // where it was asked to go.
    ResetObjectSizePosEffects(o);
    // The curve is fetched with its last argument true because the object was just reset and the
    // flag needs a curve to sit on. The assertion below makes sure that the old rule is really the
    // one being tested.
    GetRubberCurve(o, RFX_WIDTH, true)->rb_Flags |= RUBBER_OLD_REPRESENTATION;
    ASSERT_TRUE(HasOldSizePosCurve(o));
    SetObjectSizePosFromScale(o, b.vip, 0, output, -1.0, 100, 50, 320, 180);
    r = GetObjectDestQuad(o, b.vip, 0, output, -1.0, 0, 0);
    EXPECT_NEAR(r.left, 100, 1);
    EXPECT_NEAR(r.top, 50, 1);
    EXPECT_NEAR(r.right - r.left, 320, 1);
    EXPECT_NEAR(r.bottom - r.top, 180, 1);
    // Read with the old size encoding the stored value means 320 / 640 = 0.5. This separates the
    // old rule from the new one, since the rectangle alone could come out right by either.
    EXPECT_NEAR(SizeValueToFactor(o->ple_FXValues[RFX_WIDTH]), 0.5, 0.01);
    RemoveVideoGeometryServices();
}

TEST_F(ObjectGeometryTest, OldSizeAndPositionValuesConvertThroughTheEngineGeometry)
{
    InstallVideoGeometryServices();
    ArrangementBuilder b(1);
    // The conversion receives only the object and the arrangement, so the arrangement must have
    // the same 640 x 360 size and aspect that the two rectangles are measured with.
    b.vip->pi_Res[0] = 640;
    b.vip->pi_Res[1] = 360;
    b.vip->pi_AspectRatio = 16.0 / 9;
    PlayListEntry* o = VideoObject(b);
    SetObjectKeepAspect(o, true); // 4:3 in 16:9: fitted to 480 x 360 at 80
    Set(o, RFX_WIDTH, SizeFactorToValue(0.5));
    Set(o, RFX_HEIGHT, SizeFactorToValue(0.5));
    Set(o, RFX_X_POSITION, -16384); // a quarter of the old travel
    const SIZE frame{640, 360};
    const double aspect = GetProjektAspectRatio(b.vip);
    // The old rectangle must be taken before the conversion, which rewrites the object's effect
    // values in place.
    const DoubleRect old = GetOldDestRect(o, b.vip, 0, frame, aspect, true);
    EXPECT_NEAR(old.right - old.left, 240, 0.1) << "half of the fitted picture, not of the placement";
    EXPECT_NEAR(old.bottom - old.top, 180, 0.1);
    ConvertResizePosV1ToResizePosV2(o, b.vip);
    // The source rectangle is left unrounded here, so the comparison within half a pixel measures
    // the conversion and not the rounding of the source.
    const DoubleRect now = GetObjectDestQuad(o, b.vip, 0, frame, aspect, SOURCE_RECT_UNROUNDED, 0);
    for (auto [was, is] :
         {std::pair{old.left, now.left}, {old.top, now.top}, {old.right, now.right}, {old.bottom, now.bottom}})
        EXPECT_NEAR(is, was, 0.5);
    RemoveVideoGeometryServices();
}

TEST_F(ObjectGeometryTest, CropAndQuarterTurnsShapeTheVisibleSource)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = VideoObject(b);
    // The crop is stored as an effect but read back in source pixels. With a size of 640 x 480
    // given, twice the source, every edge doubles.
    SetObjectCropRect(o, RECT{10, 20, 110, 220});
    EXPECT_TRUE(SFXIsActive(o, FX_CROP));
    EXPECT_TRUE(Same(GetObjectDestRect(o, 0, SIZE{0, 0}, 0), RECT{10, 20, 110, 220}));
    EXPECT_TRUE(Same(GetObjectDestRect(o, VISIBLE_TO_ORIGIN, SIZE{0, 0}, 0), RECT{0, 0, 100, 200}));
    EXPECT_TRUE(Same(GetObjectDestRect(o, 0, SIZE{640, 480}, 0), RECT{20, 40, 220, 440}));
    o->ple_PictureFlags = 1;
    // The expected turn runs in the full 320 x 240 source and not in the crop: the result is {20,
    // 10, 220, 110}.
    EXPECT_TRUE(Same(GetObjectDestRect(o, VISIBLE_ROTATE, SIZE{0, 0}, 0),
                     RotateRect90(RECT{10, 20, 110, 220}, SIZE{320, 240}, 1)));
    // A turn done elsewhere is left out when the caller honours it; a
    // suppressed Z rotation effect is no such turn.
    o->ple_FXSuppressed.Set(RFX_ROTATION_Z);
    EXPECT_TRUE(Same(GetObjectDestRect(o, VISIBLE_ROTATE, SIZE{0, 0}, SFX_HONOUR_SUPPRESSION),
                     RotateRect90(RECT{10, 20, 110, 220}, SIZE{320, 240}, 1)));
    // The picture's quarter turn is suppressed through this mask, not through the effect set used
    // above. The mask counts only when the caller passes the honouring flag, so the same object
    // still turns in the check that passes 0.
    o->ple_FXSuppressedMask = SFX_SUPPRESS_JPEG2000 | PICTURE_ROTATION_MASK;
    EXPECT_TRUE(Same(GetObjectDestRect(o, VISIBLE_ROTATE, SIZE{0, 0}, SFX_HONOUR_SUPPRESSION), RECT{10, 20, 110, 220}));
    EXPECT_TRUE(Same(GetObjectDestRect(o, VISIBLE_ROTATE, SIZE{0, 0}, 0),
                     RotateRect90(RECT{10, 20, 110, 220}, SIZE{320, 240}, 1)));
    o->ple_FXSuppressedMask = 0;
    o->ple_FXSuppressed = EMPTY_EFFECT_SET;
    // A crop of the whole source switches the crop off.
    SetObjectCropRect(o, RECT{-5, -5, 400, 400});
    EXPECT_FALSE(SFXIsActive(o, FX_CROP));
}

TEST_F(ObjectGeometryTest, CornersFollowTheCornerEffectsAndTheZRotation)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = VideoObject(b);
    const DoubleRect r{100, 100, 200, 150};
    // The full value moves corner 0 by the rectangle's width of 100, from x = 100 to 200. Corner 3
    // on the same side stays, so the effect acts on one corner and not on the edge.
    Set(o, FX_3D_VIDEO_LEFT, 10000000); // the whole width
    Quad q = GetObjectDestCorners(o, 0, SIZE{640, 360}, -1.0, r);
    EXPECT_DOUBLE_EQ(q.p[0].x, 200);
    EXPECT_DOUBLE_EQ(q.p[3].x, 100);
    o->ple_FXValues[FX_3D_VIDEO_LEFT] = 0;
    Set(o, RFX_ROTATION_Z, 16384); // 90 degrees clockwise
    // The 100 x 50 rectangle turns about its centre (150, 125) and then spans x 125 to 175 and y
    // 75 to 175, which puts corner 0 at (175, 75).
    q = GetObjectDestCorners(o, 0, SIZE{640, 360}, -1.0, r);
    // The left-top corner turns to the right-top of the turned picture.
    EXPECT_NEAR(q.p[0].x, 175, 1e-9);
    EXPECT_NEAR(q.p[0].y, 75, 1e-9);
    // The Z turn has to be off first: the width is measured along the quadrangle's edge, and this
    // case is about the narrowing by the Y rotation alone, roughly 100 * cos 30 = 87 before
    // perspective.
    SFXSetPassive(o, RFX_ROTATION_Z);
    Set(o, FX_ROTATION_Y, DegToEffectValue(30, ROTATION_XY_UNITS));
    EXPECT_TRUE(HasXYRotation(o));
    q = GetObjectDestCorners(o, 0, SIZE{640, 360}, -1.0, r);
    EXPECT_LT(GetQuadWidth(q), 100);
}

TEST_F(ObjectGeometryTest, TheSafeAreaShrinksThePlacementOfVideos)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = VideoObject(b);
    b.vip->pi_SafeAreaOn = 1;
    for (int i = 0; i < 4; ++i)
        b.vip->pi_SafeAreaMargins[i] = 10; // 5 % each side
    EXPECT_TRUE(Same(ComputeObjectPlacement(o, b.vip, SIZE{720, 576}, 0), RECT{0, 0, 720, 576}));
    // The margins take effect once this effect is active: 5 % of 720 is 36, and 5 % of 576 is
    // 28.8, rounded to 29. Two margins of 5 % leave the scale 0.9, and because they are equal the
    // centre stays at 0.5.
    SFXSetActive(o, RFX_ANTI_CROPPING);
    EXPECT_TRUE(Same(ComputeObjectPlacement(o, b.vip, SIZE{720, 576}, 0), RECT{36, 29, 684, 547}));
    EXPECT_DOUBLE_EQ(GetSafeAreaScale(RFX_WIDTH, b.vip), 0.9);
    EXPECT_DOUBLE_EQ(GetSafeAreaCentre(RFX_X_POSITION, b.vip), 0.5);
}

} // namespace
