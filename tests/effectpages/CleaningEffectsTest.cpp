// The cleaning effects behind the video cleaning dialog's controls: percent
// conversions, the sharpness slider's blur/sharpen choice, the presets, the
// bypass snapshot and the copy of settings between objects.
#include "EffectPagesFixture.h"

#include "effectpages/CleaningEffects.h"
#include "effectpages/SharpenPage.h"
#include "model/EffectValues.h"

#include <gtest/gtest.h>

namespace {

// Drives one CCleaningEffects bound to the fixture's object and reads back what lands in
// ple_FXValues, in the active flags and in the project's margins. SetUp makes that binding, so a
// test can call SetEffectState at once. The calls inside a test build on each other, because the
// sharpness choice made earlier decides how a later blur threshold is converted. The percent
// conversions, preset lookups and wheel functions are free functions and are compared with fixed
// numbers. The bypass and copy tests check both what has to change and what has to stay.
class CleaningEffectsTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it provides the builder and object that the next line
        // binds.
        EffectPagesFixture::SetUp();
        effects.SetObject(builder->vip, object);
    }
    // The percent a preset row stores in byte n.
    static int PresetByte(int list, int index, int n) { return FindPresetValue(list, index) >> (8 * n) & 0xFF; }
    // Pairs the ids with the preset's bytes in order, so the caller's list must follow the
    // packing. The sharpness choice has to precede FX_SEL_BLUR, whose conversion depends on
    // whether blurring or sharpening is on by then.
    void ApplyPreset(int list, int index, std::initializer_list<int32_t> ids)
    {
        int n = 0;
        for (int32_t id : ids) {
            const int percent = PresetByte(list, index, n++);
            effects.SetEffectState(percent, id, IsActiveAtPercent(id, percent));
        }
    }
    CCleaningEffects effects;
};

TEST_F(CleaningEffectsTest, EveryPercentConvertsToAValueAndBackToItself)
{
    // The middle, 50, is tested for both blurring and sharpening; it is the one percent the two
    // ranges share.
    for (int32_t id : {RFX_BRIGHTNESS, RFX_CONTRAST, RFX_SATURATION, RFX_RED, FX_BRIGHT_GAMMA, RFX_BLUR, RFX_SHARPEN})
        for (int percent = 0; percent <= 100; ++percent) {
            // Blurring has its meaning below the middle, sharpening above it.
            if ((id == RFX_BLUR && percent > 50) || (id == RFX_SHARPEN && percent < 50))
                continue;
            const int32_t value = PercentToEffectValue(object, percent, id, 0);
            EXPECT_GE(value, -32768) << id << " " << percent;
            EXPECT_LE(value, 32767) << id << " " << percent;
            // The way back must be exact for each step, or a slider would move when its stored
            // value is read again.
            EXPECT_EQ(EffectValueToPercent(object, value, id), percent) << id << " " << percent;
        }
    EXPECT_EQ(PercentToEffectValue(object, 0, RFX_BRIGHTNESS, 0), -32768);
    // The signed 16-bit range is spread over 0 to 100 with the middle at exactly 0, so an
    // untouched slider at 50 stands for a neutral value.
    EXPECT_EQ(PercentToEffectValue(object, 50, RFX_BRIGHTNESS, 0), 0);
    EXPECT_EQ(PercentToEffectValue(object, 100, RFX_BRIGHTNESS, 0), 32767);
    // The gamma type is a code, not an amount, and passes through unscaled.
    EXPECT_EQ(PercentToEffectValue(object, 18, FX_GAMMA_TYPE, 0), 18);
}

TEST_F(CleaningEffectsTest, TheThresholdMapsByWhatTheObjectDoes)
{
    const struct {
        int32_t on; // blurring, sharpening or neither
        // Counts when neither effect is on: at 30 percent with both off, a last choice of blur
        // gives 32767, while sharpen or no choice gives -32767.
        int32_t lastChoice;
        int percent;
        int32_t value;
    } cases[] = {
        {RFX_BLUR, 0, 0, -32767},     {RFX_BLUR, 0, 40, -7067},     {RFX_BLUR, 0, 50, 32767},
        {RFX_BLUR, 0, 70, 32767},     {RFX_SHARPEN, 0, 30, -32768}, {RFX_SHARPEN, 0, 60, -26342},
        {RFX_SHARPEN, 0, 90, -7067},  {RFX_SHARPEN, 0, 100, 32767}, {0, RFX_BLUR, 30, 32767},
        {0, RFX_SHARPEN, 30, -32767}, {0, 0, 30, -32767},
    };
    for (const auto& c : cases) {
        // All rows share one object, so both effects are switched off first; otherwise the
        // previous row's state would pick the mapping.
        SFXSetPassive(object, RFX_BLUR);
        SFXSetPassive(object, RFX_SHARPEN);
        if (c.on)
            SFXSetActive(object, c.on);
        EXPECT_EQ(PercentToEffectValue(object, c.percent, FX_SEL_BLUR, c.lastChoice), c.value)
            << c.on << " " << c.percent;
        // The way back is checked only where the mapping can be undone. Blurring pins percents
        // above 50 to 32767, so 70 comes back as 50; sharpening pins 30 to -32768, so percents
        // below 50 are left out.
        if (c.on && c.percent >= (c.on == RFX_BLUR ? 0 : 50)) {
            const int back = std::min(c.percent, c.on == RFX_BLUR ? 50 : 100);
            EXPECT_EQ(EffectValueToPercent(object, c.value, FX_SEL_BLUR), back) << c.on << " " << c.percent;
        }
    }
    // An input outside the source range gives -1 instead of being extended or clamped: 41 and -1
    // both miss 0 to 40. The empty range 5 to 5 gives -1 too, where scaling would divide by zero.
    EXPECT_EQ(MapRange(0, 40, -32768, -7068, 41), -1);
    EXPECT_EQ(MapRange(0, 40, -32768, -7068, -1), -1);
    EXPECT_EQ(MapRange(5, 5, 0, 10, 5), -1);
}

TEST_F(CleaningEffectsTest, TheSharpnessSliderSwitchesBetweenBlurAndSharpen)
{
    // 40 lies below the middle and so selects blurring; 60 further down selects sharpening and
    // must switch blurring off.
    effects.SetEffectState(40, kSharpnessChoice, true);
    EXPECT_TRUE(SFXIsActive(object, RFX_BLUR));
    EXPECT_FALSE(SFXIsActive(object, RFX_SHARPEN));
    effects.SetEffectState(30, FX_SEL_BLUR, true); // surfaces only while blurring
    // Kept to show that changing the choice rewrites the threshold, although no call names
    // FX_SEL_BLUR in between.
    const int32_t blurThreshold = object->ple_FXValues[FX_SEL_BLUR];
    effects.SetEffectState(60, kSharpnessChoice, true);
    EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
    EXPECT_TRUE(SFXIsActive(object, RFX_SHARPEN));
    EXPECT_EQ(effects.LastSharpnessChoice(), RFX_SHARPEN);
    // The threshold keeps its percent (30) under the new choice.
    EXPECT_NE(object->ple_FXValues[FX_SEL_BLUR], blurThreshold);
    // The same result as the sharpening row for 30 percent in the threshold table above.
    EXPECT_EQ(object->ple_FXValues[FX_SEL_BLUR], -32768);
    // At the middle the last choice stays, switched off.
    effects.SetEffectState(50, kSharpnessChoice, false);
    EXPECT_EQ(effects.LastSharpnessChoice(), RFX_SHARPEN);
    EXPECT_FALSE(SFXIsActive(object, RFX_SHARPEN));
    // The middle still writes a value for the last choice, so the slider reads back as 50 while
    // the effect is off.
    EXPECT_EQ(object->ple_FXValues[RFX_SHARPEN], PercentToEffectValue(object, 50, RFX_SHARPEN, 0));
}

TEST_F(CleaningEffectsTest, TheMiddleBeforeAnyChoiceWritesNoOtherEffect)
{
    // A marker in element 0 reveals an unset choice being used as an effect id; both the value and
    // the active state of that element must stay untouched.
    object->ple_FXValues[0] = 1234;
    effects.SetEffectState(50, kSharpnessChoice, false);
    EXPECT_EQ(object->ple_FXValues[0], 1234);
    EXPECT_FALSE(SFXIsActive(object, 0));
    EXPECT_EQ(effects.LastSharpnessChoice(), kNoSharpnessChoice);
}

TEST_F(CleaningEffectsTest, SharpnessPresetsStoreTheirValues)
{
    // An assertion that stops the test, because the numbers below hold only for a row storing 30
    // and 50.
    ASSERT_EQ(FindPresetValue(1195, 4), 30 | 50 << 8); // "Sfuma"
    ApplyPreset(1195, 4, {kSharpnessChoice, FX_SEL_BLUR});
    EXPECT_TRUE(SFXIsActive(object, RFX_BLUR));
    // Byte 0 is 30, below the middle, so blurring is chosen. Byte 1 is 50, which under blurring
    // converts to 32767 and counts as switched off.
    EXPECT_EQ(object->ple_FXValues[RFX_BLUR], -6553);
    EXPECT_EQ(object->ple_FXValues[FX_SEL_BLUR], 32767);
    EXPECT_FALSE(SFXIsActive(object, FX_SEL_BLUR));
    ApplyPreset(1195, 8, {kSharpnessChoice, FX_SEL_BLUR}); // "Contorni più nitidi"
    EXPECT_TRUE(SFXIsActive(object, RFX_SHARPEN));
    EXPECT_FALSE(SFXIsActive(object, RFX_BLUR));
    EXPECT_EQ(object->ple_FXValues[RFX_SHARPEN], 19660);
    // This is the sharpening value for a threshold of 60 percent. Had the threshold been converted
    // before the choice changed, the blur mapping would have pinned it to 32767.
    EXPECT_EQ(object->ple_FXValues[FX_SEL_BLUR], -26342);
    EXPECT_TRUE(SFXIsActive(object, FX_SEL_BLUR));
}

TEST_F(CleaningEffectsTest, PresetRowsAreFoundByListAndValue)
{
    EXPECT_EQ(FindPresetValue(1091, 0), -1); // the user entry applies nothing
    EXPECT_EQ(FindPresetValue(1091, 9), -1);
    EXPECT_EQ(FindPresetValue(1239, 0), 55 | 2 << 8);
    // The reverse lookup compares the whole packed value, here 70, 50 and 50 from the lowest byte
    // up.
    EXPECT_EQ(FindPresetIndex(1094, 70 | 50 << 8 | 50 << 16), 1);
    EXPECT_EQ(FindPresetIndex(1094, 50 | 50 << 8 | 50 << 16), 0);
    // 0 is a valid preset value, which is why a row without one is reported as -1 and not as 0.
    EXPECT_EQ(FindPresetIndex(1093, 0), 1); // "Bianco e nero"
    EXPECT_EQ(CleaningPresets().size(), 35u);
    // Spelling out std::pair in the first element gives the braced list its type. Types 2 and 7
    // share index 0, while 18, 34 and 50 have entries of their own.
    for (auto [type, index] : {std::pair{18, 3}, {34, 2}, {50, 1}, {2, 0}, {7, 0}})
        EXPECT_EQ(GammaTypeListIndex(type), index) << type;
}

TEST_F(CleaningEffectsTest, SwitchEffectsStoreTheirOnValues)
{
    effects.SetEffectState(1, FX_WHITE_BALANCE, true);
    EXPECT_TRUE(SFXIsActive(object, FX_WHITE_BALANCE));
    // Switching on with nothing stored fills in the default reference; the next step shows that a
    // reference already present survives being switched on again.
    EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], kDefaultWhiteReference);
    object->ple_FXValues[FX_WHITE_BALANCE] = 0x102030;
    effects.SetEffectState(1, FX_WHITE_BALANCE, true);
    EXPECT_EQ(object->ple_FXValues[FX_WHITE_BALANCE], 0x102030);
    effects.SetEffectState(1, FX_COLOR_GREEN_AUTO_COLOR, true);
    EXPECT_EQ(object->ple_FXValues[FX_COLOR_GREEN_AUTO_COLOR], kAutoColorOn);
    effects.SetEffectState(0, FX_COLOR_GREEN_AUTO_COLOR, false);
    // Unlike the white reference, automatic colour loses its value when it is switched off.
    EXPECT_EQ(object->ple_FXValues[FX_COLOR_GREEN_AUTO_COLOR], 0);
    EXPECT_FALSE(SFXIsActive(object, FX_COLOR_GREEN_AUTO_COLOR));
    // Margin codes write the project's margins unconverted.
    effects.SetEffectState(12, kCropMarginTop, true);
    effects.SetEffectState(7, kCropMarginRight, true);
    // Margins belong to the project, not to the object: index 1 is the top and index 2 the right.
    EXPECT_EQ(builder->vip->pi_SafeAreaMargins[1], 12);
    EXPECT_EQ(builder->vip->pi_SafeAreaMargins[2], 7);
}

TEST_F(CleaningEffectsTest, TheBypassSwitchesOffAndRestoresOnlyWhatWasOn)
{
    effects.SetEffectState(70, RFX_BRIGHTNESS, true);
    effects.SetEffectState(30, RFX_SATURATION, true);
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE})
        effects.SetEffectState(1, id, true);
    effects.Suspend();
    for (int32_t id : {RFX_BRIGHTNESS, RFX_SATURATION, FX_COLOR_RED_AUTO_EXPOSURE})
        EXPECT_FALSE(SFXIsActive(object, id)) << id;
    // Suspending clears the active flags but leaves the values, so restoring needs nothing beyond
    // which effects were on.
    EXPECT_EQ(object->ple_FXValues[RFX_BRIGHTNESS], PercentToEffectValue(object, 70, RFX_BRIGHTNESS, 0));
    SFXSetActive(object, FX_COLOR_GREEN_AUTO_COLOR); // the exposure alone comes back
    effects.RestoreActiveEffects(object);
    EXPECT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
    EXPECT_TRUE(SFXIsActive(object, RFX_SATURATION));
    EXPECT_TRUE(SFXIsActive(object, FX_COLOR_RED_AUTO_EXPOSURE));
    EXPECT_FALSE(SFXIsActive(object, FX_COLOR_GREEN_AUTO_COLOR));
    // Contrast was off before the bypass, so restoring must not switch it on.
    EXPECT_FALSE(SFXIsActive(object, RFX_CONTRAST));
}

TEST_F(CleaningEffectsTest, CopiedSettingsCarryValuesStatesAndAutomatics)
{
    PlayListEntry* target = builder->Add(1, 0, 48000);
    effects.SetEffectState(80, RFX_CONTRAST, true);
    effects.SetEffectState(70, kSharpnessChoice, true);
    effects.SetEffectState(1, FX_COLOR_RED_AUTO_EXPOSURE, true);
    SFXSetActive(object, RFX_ANTI_CROPPING);
    object->ple_FXFlags |= kInterlaceInterpolation;
    // The target starts with effects the source lacks, to prove that a copy also clears and does
    // not merely add.
    SFXSetActive(target, FX_COLOR_GREEN_AUTO_COLOR);
    SFXSetActive(target, FX_WHITE_BALANCE);
    target->ple_FXValues[FX_WHITE_BALANCE] = 0x445566;
    CopyCleaningSettings(target, object);
    EXPECT_FALSE(SFXIsActive(target, FX_WHITE_BALANCE)) << "off in the source";
    EXPECT_EQ(target->ple_FXValues[FX_WHITE_BALANCE], 0);
    // A white reference of the source comes over as it is.
    SFXSetActive(object, FX_WHITE_BALANCE);
    object->ple_FXValues[FX_WHITE_BALANCE] = 0x123456;
    PlayListEntry* third = builder->Add(1, 50000, 60000);
    CopyCleaningSettings(third, object);
    EXPECT_TRUE(SFXIsActive(third, FX_WHITE_BALANCE));
    EXPECT_EQ(third->ple_FXValues[FX_WHITE_BALANCE], 0x123456);
    // These checks still concern the first copy; since then the source has changed only in its
    // white balance.
    EXPECT_TRUE(SFXIsActive(target, RFX_CONTRAST));
    EXPECT_EQ(target->ple_FXValues[RFX_CONTRAST], object->ple_FXValues[RFX_CONTRAST]);
    EXPECT_TRUE(SFXIsActive(target, RFX_SHARPEN));
    EXPECT_EQ(target->ple_FXValues[RFX_SHARPEN], object->ple_FXValues[RFX_SHARPEN]);
    EXPECT_TRUE(SFXIsActive(target, RFX_ANTI_CROPPING));
    EXPECT_TRUE(SFXIsActive(target, FX_COLOR_RED_AUTO_EXPOSURE));
    EXPECT_EQ(target->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE], kAutoColorOn);
    EXPECT_FALSE(SFXIsActive(target, FX_COLOR_GREEN_AUTO_COLOR));
    EXPECT_EQ(target->ple_FXValues[FX_COLOR_GREEN_AUTO_COLOR], 0);
    EXPECT_TRUE(target->ple_FXFlags & kInterlaceInterpolation);
    // The flag word's other bits come over, its quarter turns stay each object's own.
    object->ple_FXFlags = (object->ple_FXFlags & ~kQuarterTurnBits) | 1;
    third->ple_FXFlags = 2;
    CopyCleaningSettings(third, object);
    EXPECT_EQ(third->ple_FXFlags & kQuarterTurnBits, 2u) << "turned half, not three quarters";
    EXPECT_TRUE(third->ple_FXFlags & kInterlaceInterpolation);
    CopyCleaningSettings(target, object);
    EXPECT_EQ(target->ple_FXFlags & kQuarterTurnBits, 0u) << "an upright object stays upright";
}

TEST_F(CleaningEffectsTest, TheWheelPointBecomesAngleAndLevel)
{
    // A full turn spans 65536 steps from straight up, so right is 16384 and the diagonal 8192. The
    // level grows with the distance, 50 giving 16320, and stops at 32640 for corners beyond the
    // rim. Both signs of zero are listed for straight down, because atan2 tells them apart and the
    // result must be -32768 either way.
    const struct {
        double x, y;
        int32_t angle, level;
    } cases[] = {
        {0, 50, 0, 16320},
        {50, 0, 16384, 16320},
        {0, -50, -32768, 16320},
        {-0.0, -50, -32768, 16320},
        {100, 100, 8192, 32640},
        {-100, -100, -24576, 32640},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ColorToneValue tone = WheelPointToColorTone(c.x, c.y);
        EXPECT_EQ(tone.angle, c.angle) << c.x << " " << c.y;
        EXPECT_EQ(tone.level, c.level) << c.x << " " << c.y;
    }
    float x = 0, y = 0;
    // The way back: a quarter turn at full level is the right rim, and half a turn at half level
    // lies 50 below the centre.
    ColorToneToWheelPoint(16384, 32640, &x, &y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 0);
    ColorToneToWheelPoint(-32768, 16320, &x, &y);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_NEAR(y, -50, 1);
}

} // namespace
