#include "tempo/TempoPitchCall.h"

#include <gtest/gtest.h>

TEST(TempoPitchCall, FactorsAreClampedIntoTheEnginesRange)
{
    struct Case {
        float tempo, pitch, clampedTempo, clampedPitch;
    } const cases[] = {{0, 0, 1, 0}, {20, 30, 10, 24}, {0.01f, -30, 0.1f, -24}, {1.5f, 7, 1.5f, 7}};
    for (const Case& c : cases) {
        StretchControl control;
        control.tempo = c.tempo;
        control.pitch = c.pitch;
        ClampStretchFactors(control);
        EXPECT_EQ(control.tempo, c.clampedTempo) << c.tempo;
        EXPECT_EQ(control.pitch, c.clampedPitch) << c.pitch;
    }
}

TEST(TempoPitchCall, EachCrossingSetsTheMultiplierOfTheBandCrossed)
{
    StretchControl control;
    control.algorithmFlags = 0x8;
    EXPECT_FALSE(CrossTempoPitchBands(control));
    struct Step {
        float tempo, pitch;
        bool recreated;
        int32_t multiplier;
    } const steps[] = {{1.5f, 0, false, 1}, {3.0f, 0, true, 2},  {6.0f, 0, true, 5},
                       {1.0f, 0, true, 5},  {0.4f, 0, true, 2},  {0.4f, 13, true, 4},
                       {0.4f, 5, true, 2},  {1.0f, 13, true, 4}, {1.0f, 13, false, 4}};
    for (const Step& s : steps) {
        control.tempo = s.tempo;
        control.pitch = s.pitch;
        EXPECT_EQ(CrossTempoPitchBands(control), s.recreated) << s.tempo << " " << s.pitch;
        EXPECT_EQ(control.blockMultiplier, s.multiplier) << s.tempo << " " << s.pitch;
    }
}

TEST(TempoPitchCall, TheInverseTempoIsMovedOffOneOnlyBesideIt)
{
    EXPECT_EQ(InverseTempoOf(1.0f, 0), 1.0f);
    EXPECT_EQ(InverseTempoOf(1.0f, 1.0f), 1.00001f);
    EXPECT_EQ(InverseTempoOf(1.000001f, 0), 0.999999f);
    EXPECT_EQ(InverseTempoOf(0.999995f, 0), 1.00001f);
    EXPECT_EQ(InverseTempoOf(-2.0f, 0), 0.5f);
}

TEST(TempoPitchCall, TheRingSizeFollowsTheAlgorithm)
{
    EXPECT_EQ(RingSizeFor(0x8, false, 1, 1024), 70000);
    EXPECT_EQ(RingSizeFor(0x8, true, 1, 1024), 28000);
    EXPECT_EQ(RingSizeFor(0x4, true, 1, 1024), 30000);
    EXPECT_EQ(RingSizeFor(0x10, false, 1, 1024), 40000);
    EXPECT_EQ(RingSizeFor(0x80, false, 4, 30000), 60000);
    EXPECT_EQ(RingSizeFor(0x2, true, 1, 1024), 90000);
}
