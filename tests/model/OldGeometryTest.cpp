/*
 * Checks the conversions between stored 16-bit effect values and the size, zoom and position
 * factors they stand for, then the destination rectangle and the interpolation built on them. The
 * object test goes through one object's effect slots: a fraction is written, read back as a raw
 * value and seen again in the computed rectangle. The interpolation test needs no object, since
 * its functions take their keys as plain numbers.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/OldGeometry.h"

namespace {

using OldGeometryTest = ModelFixture;

TEST_F(OldGeometryTest, SizeValuesAndZoomCurveValuesConvertBothWays)
{
    // The size scale has 6553 steps per factor of 1 and starts at -32768: (-26215 + 32768) / 6553
    // = 1.0, and the top value gives 65535 / 6553 = 10.0007.
    EXPECT_DOUBLE_EQ(SizeValueToFactor(-26215), 1.0);
    EXPECT_DOUBLE_EQ(SizeValueToFactor(-32768), 0.0);
    EXPECT_NEAR(SizeValueToFactor(32767), 10.0007, 1e-4);
    EXPECT_EQ(SizeFactorToValue(1.0), -26215);
    EXPECT_EQ(SizeFactorToValue(0.0), -32768);
    EXPECT_EQ(SizeFactorToValue(2.0), 6553 * 2 - 32768);
    EXPECT_DOUBLE_EQ(CurveValueToZoomFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(CurveValueToZoomFactor(-32768), 0.0);
    EXPECT_NEAR(CurveValueToZoomFactor(32767), 10.0, 1e-2);
    // The result is one above the largest 16-bit value, so a caller that stores it in 16 bits has
    // to limit it first.
    EXPECT_EQ(ZoomFactorToCurveValue(10.0), 32768); // x = (17 - 1) / 16
    EXPECT_EQ(ZoomFactorToCurveValue(0.5), -16384);
    EXPECT_EQ(ZoomFactorToCurveValue(1.0), 0);
    for (int32_t value : {-20000, 0, 12345})
        EXPECT_NEAR(ZoomFactorToCurveValue(CurveValueToZoomFactor(value)), value, 1) << value;
}

TEST_F(OldGeometryTest, PositionsAreFractionsOfTheWayAcrossAndANeutralObjectFillsThePlacement)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000);
    EXPECT_DOUBLE_EQ(GetOldPositionFractionAt(o, 0, 6), 0.5);
    const RECT frame{0, 0, 720, 576};
    const DoubleRect whole = ComputeOldDestRect(o, 0, frame, frame);
    EXPECT_DOUBLE_EQ(whole.left, 0.0);
    EXPECT_DOUBLE_EQ(whole.top, 0.0);
    EXPECT_DOUBLE_EQ(whole.right, 720.0);
    EXPECT_DOUBLE_EQ(whole.bottom, 576.0);
    SetOldPositionFraction(o, 0, 6, 0.25);
    EXPECT_TRUE(SFXIsActive(o, 6));
    EXPECT_EQ(SFXGetValue(o, 6), -16384); // -16383.5 rounded away from zero
    // Fractions span twice the frame width, with 0.5 at offset 0, so 0.25 lands at -360. The
    // tolerance covers the rounding of the stored value.
    EXPECT_NEAR(ComputeOldDestRect(o, 0, frame, frame).left, 0.25 * 1440 - 720, 0.05);
    // Writing the neutral fraction switches the effect off again instead of storing a centred
    // value.
    SetOldPositionFraction(o, 0, 6, 0.5);
    EXPECT_FALSE(SFXIsActive(o, 6));
    EXPECT_FALSE(HasOldSizePosCurve(o));
    GetRubberCurve(o, 9, true)->rb_Flags |= RUBBER_OLD_REPRESENTATION;
    EXPECT_TRUE(HasOldSizePosCurve(o));
    EXPECT_FALSE(HasSplineSizePosCurve(o));
}

TEST_F(OldGeometryTest, SizesInterpolateGeometricallyAndPositionsFollowTheSize)
{
    EXPECT_DOUBLE_EQ(InterpolateSize(50, 0, 0.01, 100, 0.02), 0.015); // both tiny: linear
    EXPECT_DOUBLE_EQ(InterpolateSize(50, 0, 0.01, 100, 4.0), 0.5);    // from 1/16 to 4: halfway is 1/2
    EXPECT_DOUBLE_EQ(InterpolateSize(50, 0, 1.0, 100, 4.0), 2.0);
    EXPECT_DOUBLE_EQ(InterpolateSize(100, 0, 1.0, 100, 4.0), 4.0);
    // With no time between the keys there is nothing to divide by, and the first key's size is the
    // answer.
    EXPECT_DOUBLE_EQ(InterpolateSize(30, 10, 2.0, 10, 4.0), 2.0);                      // keys at one time
    EXPECT_DOUBLE_EQ(InterpolatePosition(25, 1.0, 0, 1.0, 0.0, 100, 1.0, 80.0), 20.0); // equal sizes: in time
    // Size 150 lies halfway from 100 to 200, so the position is 40; going by time 10 of 100 would
    // give 8.
    EXPECT_DOUBLE_EQ(InterpolatePosition(10, 150, 0, 100, 0.0, 100, 200, 80.0), 40.0); // halfway in size
}

} // namespace
