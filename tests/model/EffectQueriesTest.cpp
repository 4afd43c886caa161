/*
 * Checks the questions asked about one object on a track: fade factor and mixing weight at a
 * position, which effects or curves are in use, what suppression hides, and the texts that list
 * effects. Each test starts from the same object, set to full level so that single factors can be
 * lowered one after the other. Many queries take SFX_HONOUR_SUPPRESSION, and the tests ask with
 * and without it, because an object's suppression marks count only when it is passed. Two tests
 * put lambdas into shared service tables and set the entries back to null at their end.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/Curves.h"
#include "model/EffectQueries.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "listeners/ExportServices.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class EffectQueriesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(1);
        // [1000, 2000) with a 100-sample fade-in and a 200-sample fade-out.
        object = builder->Add(0, 1000, 2000);
        object->ple_TempStartOffset = 100;
        object->ple_TempEndOffset = 200;
        // The same end as given to Add. The fade-out cases fit a fade that ends here: (2000 -
        // 1900) / 200 = 0.5.
        object->ple_TempEndZeit = 2000;
        // Volume and track level both at full scale: 65535 / 65535 and (32767 + 32768) / 65535 are
        // 1, so the unfaded weight starts at 256.
        object->ple_Volume = 0xFFFF;
        track = builder->Track(0);
        track->si_TrackLevel = 32767;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the arrangement goes before the base fixture.
        // object and track must not be used after this.
        builder.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> builder;
    // Handed out by builder in SetUp; no code here deletes them.
    PlayListEntry* object = nullptr;
    SampleInfo* track = nullptr;
};

TEST_F(EffectQueriesTest, FadeFactorsAndTheirEdges)
{
    // fadingIn is expected to be 0 only inside the fade-out. Between the fades, and when fades are
    // ignored, it is 1, so it says nothing about a running fade unless factor is below 1.
    const struct {
        int32_t position;
        uint32_t flags;
        double factor;
        int fadingIn;
    } cases[] = {
        {1000, 0, 0.0, 1}, {1050, 0, 0.5, 1},   {1100, 0, 1.0, 1}, // the fade-in's end is outside it
        {1800, 0, 1.0, 1},                                         // so is the fade-out's start
        {1900, 0, 0.5, 0}, {1999, 0, 0.005, 0}, {1050, FADE_QUERY_IGNORE_FADES, 1.0, 1},
    };
    for (const auto& c : cases) {
        // Neither 0 nor 1, so a call that left it unwritten would fail the comparison.
        int fadingIn = -1;
        EXPECT_DOUBLE_EQ(GetFadeFactor(object, c.position, c.flags, &fadingIn), c.factor) << c.position;
        EXPECT_EQ(fadingIn, c.fadingIn) << c.position;
        EXPECT_EQ(IsObjectFadingAt(object, c.position, c.flags), c.factor < 1.0) << c.position;
    }
    // Levels run from 0 to 256, so one half gives 128. A factor above 1 is held at 256 instead of
    // growing to 512.
    EXPECT_EQ(FactorToLevel(0.5), 128);
    EXPECT_EQ(FactorToLevel(2.0), 256);
    EXPECT_FALSE(IsInFadeRange(nullptr, 1000));
}

TEST_F(EffectQueriesTest, FadeWeightMultipliesVolumeTrackLevelVideoLevelAndFade)
{
    // Position 1500 lies between the fade-in's end at 1100 and the fade-out's start at 1800, so
    // the fade contributes 1 and only the levels count.
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1500, 0, 0, nullptr), 256);
    object->ple_Volume = 32767;
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1500, 0, 0, nullptr), 128);
    // Volume and fade multiply: 0.5 * 0.5 * 256 = 64.
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1050, 0, 0, nullptr), 64); // half way into the fade-in
    track->si_TrackLevel = 0;                                               // (0 + 32768) / 65535, about a half
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1500, 0, 0, nullptr), 64);
    // A third half beside volume and track level: 0.5 * 0.5 * 0.5 * 256 = 32. The effect is
    // switched on explicitly because a stored value counts only while its effect is active.
    SFXSetValue(object, RFX_VIDEO_LEVEL, 0, true);
    SFXSetActive(object, RFX_VIDEO_LEVEL);
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1500, 0, 0, nullptr), 32);
    // The flag bypasses the whole product: the same state that gave 32 now gives 256.
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1500, FADE_QUERY_NO_WEIGHT, 0, nullptr), 256);
    // A suppressed level mixes at full strength when suppression is honoured.
    object->ple_FXSuppressedMask = SFX_SUPPRESS_FADES;
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1500, 0, SFX_HONOUR_SUPPRESSION, nullptr), 256);
    EXPECT_EQ(GetObjectFadeWeight(object, track, 1500, 0, 0, nullptr), 32);
}

TEST_F(EffectQueriesTest, EffectsAndCurvesCountUnlessWhollySuppressed)
{
    const CEffFlags geometry = GeometryEffects();
    EXPECT_FALSE(HasActiveEffectIn(object, track, geometry, 0));
    SFXSetActive(object, RFX_ROTATION_Z);
    EXPECT_TRUE(HasRotationZ(object, track, 0));
    EXPECT_TRUE(HasActiveEffectIn(object, track, geometry, SFX_HONOUR_SUPPRESSION));
    // Suppressing leaves the active bit alone. The effect disappears only for callers that honour
    // suppression, and the last two checks show how such a caller can still learn that something
    // hidden is in use.
    object->ple_FXSuppressed.Set(RFX_ROTATION_Z);
    EXPECT_FALSE(HasRotationZ(object, track, SFX_HONOUR_SUPPRESSION));
    EXPECT_TRUE(HasRotationZ(object, track, 0));
    EXPECT_TRUE(HasSuppressedGeometryInUse(object, track, SFX_HONOUR_SUPPRESSION));
    EXPECT_FALSE(HasSuppressedGeometryInUse(object, track, 0));

    EXPECT_FALSE(HasSizeCurve(object, track, 0));
    // The active bit alone makes the width curve count, both as a size curve and as motion; no
    // curve data has been touched yet.
    object->ple_RubberActive.Set(RFX_WIDTH);
    EXPECT_TRUE(HasSizeCurve(object, track, 0));
    EXPECT_TRUE(HasMotion(object, track, 0));
    EXPECT_FALSE(HasSplineSizeCurve(object));
    // The spline property is a flag in the curve itself, not in the object's active set. The
    // result is used without a null check, so the call has to deliver a curve here.
    GetRubberCurve(object, RFX_WIDTH, true)->rb_Flags |= RBF_SPLINE;
    EXPECT_TRUE(HasSplineSizeCurve(object));

    object->ple_FitFlags = 0x40000000;
    EXPECT_TRUE(HasFitFlag(object));
}

TEST_F(EffectQueriesTest, ASuppressedLevelInUseIsSeenAsSuch)
{
    // Suppressing the level leaves the level change in place: the renderer
    // must know that something it skips is in use.
    object->ple_Volume = 32767;
    // The volume is lowered but not suppressed, so there is nothing hidden to report. At 1500 no
    // fade adds to the change.
    EXPECT_FALSE(HasSuppressedLevelInUse(object, track, 1500, 0, SFX_HONOUR_SUPPRESSION));
    object->ple_FXSuppressedMask = SFX_SUPPRESS_FADES;
    EXPECT_TRUE(HasSuppressedLevelInUse(object, track, 1500, 0, SFX_HONOUR_SUPPRESSION));
    EXPECT_FALSE(HasLevelChange(object, track, 1500, 0, SFX_HONOUR_SUPPRESSION));
    EXPECT_TRUE(HasLevelChange(object, track, 1500, 0, 0));
}

// Source processing that a renderer skips: the flagged processing, the
// red-eye filter of the set, and JPEG-2000 decoding where the engine would
// decode the picture; all only when suppression is honoured.
TEST_F(EffectQueriesTest, SuppressedSourceProcessing)
{
    const CEffFlags redEye = CEffFlags::FromFlagNumber(FX_RED_EYE_FILTER);
    EXPECT_FALSE(IsSourceProcessingSuppressed(object, redEye, FADE_QUERY_SOURCE_PROCESSING, SFX_HONOUR_SUPPRESSION));
    object->ple_FXSuppressedMask = SFX_SUPPRESS_SOURCE_PROCESSING;
    // This path needs three things together: the mask bit, FADE_QUERY_SOURCE_PROCESSING and
    // honoured suppression. The two checks after it take away one of the last two each.
    EXPECT_TRUE(
        IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, FADE_QUERY_SOURCE_PROCESSING, SFX_HONOUR_SUPPRESSION));
    EXPECT_FALSE(IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, 0, SFX_HONOUR_SUPPRESSION));
    EXPECT_FALSE(IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, FADE_QUERY_SOURCE_PROCESSING, 0));
    object->ple_FXSuppressedMask = 0;
    object->ple_FXSuppressed = redEye;
    // The red-eye path works without the query flag, but the filter must be in the set passed in
    // as well as in the object's suppressed set; with the empty set the answer is false.
    EXPECT_TRUE(IsSourceProcessingSuppressed(object, redEye, 0, SFX_HONOUR_SUPPRESSION));
    EXPECT_FALSE(IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, 0, SFX_HONOUR_SUPPRESSION));
    object->ple_FXSuppressed = EMPTY_EFFECT_SET;
    object->ple_FXSuppressedMask = SFX_SUPPRESS_JPEG2000;
    // The JPEG-2000 mask bit is not enough by itself; the answer turns true only once the service
    // below reports that decoding is available.
    EXPECT_FALSE(IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, 0, SFX_HONOUR_SUPPRESSION));
    // Static because the lambda captures nothing. It starts at 1 so that the 0 expected later has
    // to come from a call.
    static uint32_t askedWith = 1;
    GetVideoServices().IsJpxDecodingAvailable = [](const PlayListEntry*, uint32_t options) {
        askedWith = options;
        return true;
    };
    EXPECT_TRUE(IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, 0, SFX_HONOUR_SUPPRESSION));
    EXPECT_EQ(askedWith, 0u);
    EXPECT_FALSE(IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, 0, 0));
    object->ple_FXSuppressedMask = 0;
    EXPECT_FALSE(IsSourceProcessingSuppressed(object, EMPTY_EFFECT_SET, 0, SFX_HONOUR_SUPPRESSION));
    // The table outlives this test, so the entry is cleared. EXPECT failures do not end the test,
    // so this line is still reached after one.
    GetVideoServices().IsJpxDecodingAvailable = nullptr;
}

TEST_F(EffectQueriesTest, TheAntiFlickerFilterRemainsOnlyWhileExporting)
{
    EXPECT_FALSE(GetRemainingImageEffects(EMPTY_EFFECT_SET, 0).IsSet(FX_ANTIFLIMMER));
    GetExportServices().IsExportRunning = [] { return true; };
    EXPECT_TRUE(GetRemainingImageEffects(EMPTY_EFFECT_SET, 0).IsSet(FX_ANTIFLIMMER));
    // The query flag wins over a running export.
    EXPECT_FALSE(GetRemainingImageEffects(EMPTY_EFFECT_SET, FADE_QUERY_NO_ANTIFLICKER).IsSet(FX_ANTIFLIMMER));
    GetExportServices().IsExportRunning = nullptr;
    CEffFlags brightness = CEffFlags::FromFlagNumber(RFX_BRIGHTNESS);
    // The set passed in names the effects to leave out: brightness is missing from the result when
    // passed and present when it is not.
    EXPECT_FALSE(GetRemainingImageEffects(brightness, 0).IsSet(RFX_BRIGHTNESS));
    EXPECT_TRUE(GetRemainingImageEffects(EMPTY_EFFECT_SET, 0).IsSet(RFX_BRIGHTNESS));
}

TEST_F(EffectQueriesTest, EffectTexts)
{
    EXPECT_EQ(DescribeObjectEffects(object), "");
    RubberSetActive(object, FX_ROTATION_X);
    // An effect whose curve is active is listed even though its own active bit was not set here.
    EXPECT_EQ(DescribeObjectEffects(object), "  " + GetEffectDisplayName(FX_ROTATION_X)) << "a curve alone";
    RubberSetPassive(object, FX_ROTATION_X);
    SFXSetActive(object, FX_COLOR_RED_AUTO_EXPOSURE);
    SFXSetActive(object, FX_COLOR_GREEN_AUTO_COLOR);
    // Two effects are on but one name appears: the red auto exposure id adds no entry of its own.
    EXPECT_EQ(DescribeObjectEffects(object), "  " + GetEffectDisplayName(FX_COLOR_GREEN_AUTO_COLOR));
    // Without this, two empty names would let the comparison above pass on the blanks alone.
    EXPECT_FALSE(GetEffectDisplayName(FX_COLOR_GREEN_AUTO_COLOR).empty());

    CEffFlags set = CEffFlags::FromFlagNumber(FX_GAMMA_TYPE);
    set.Set(FX_BRIGHT_GAMMA);
    set.Set(RFX_RED);
    const std::string text = DescribeEffectSet(set, 0x20, 0x2000, true, "<", ">");
    // Three ids yield one named entry: the gamma ids add no names of their own, and red carries
    // the suffix _bright. String 3274 forms the second entry. The opening and closing marks
    // surround each entry, not the whole text.
    EXPECT_EQ(text, "<" + GetEffectDisplayName(RFX_RED) + "_bright><" + LoadStringOrEmpty(3274) + ">");
    EXPECT_NE(DescribeEffectSet(CEffFlags::FromFlagNumber(RFX_ANTI_CROPPING), 0, 0, false, "", "").find(" ("),
              std::string::npos);
}

} // namespace
