/*
 * Checks the stretch control in two stages: the plain helpers that limit, compare and derive its
 * values, then whole blocks run through ProcessTempoPitchBlock. The block tests attach a
 * PullingEffect, whose fill callback supplies input on demand from a frame counter that runs on
 * from call to call. One StretchControl carries the engine from block to block, so its buffer and
 * byte length are set before each call and the results are read from its engine afterwards. The
 * engine must be destroyed through the control once the checks are done, while the effect it
 * pulled from is still alive.
 */
#include "tempo/TempoPitchCall.h"

#include "audiofx/Converters.h"
#include "tempo/StretchEngine.h"

#include "GlottalPulses.h"
#include "SpectrumPeaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

TEST(TempoPitchCall, FactorsAreClampedIntoTheEnginesRange)
{
    // A tempo of 0 becomes 1, not the lower limit of 0.1 that 0.01 is raised to. The other limits
    // are 10 for the tempo and 24 semitones either way for the pitch; 1.5 and 7 lie inside and
    // must come back unchanged.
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
    // One control goes through all the steps, so each result depends on the step before it and the
    // rows can't be reordered.
    StretchControl control;
    control.algorithmFlags = 0x8;
    EXPECT_FALSE(CrossTempoPitchBands(control));
    // Going from 6.0 back to 1.0 is reported as a crossing, yet the multiplier stays at 5 instead
    // of returning to 1. The last row repeats the values before it, so nothing is crossed and the
    // 4 is kept.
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
    // An exact 1 stays 1 while the second argument is 0, but becomes 1.00001 when that is 1.
    // Inverses right beside one go to a fixed value on their own side: 1 / 0.999995 is about
    // 1.000005 and comes out as 1.00001. The sign of the tempo is dropped, so -2 gives 0.5.
    EXPECT_EQ(InverseTempoOf(1.0f, 0), 1.0f);
    EXPECT_EQ(InverseTempoOf(1.0f, 1.0f), 1.00001f);
    EXPECT_EQ(InverseTempoOf(1.000001f, 0), 0.999999f);
    EXPECT_EQ(InverseTempoOf(0.999995f, 0), 1.00001f);
    EXPECT_EQ(InverseTempoOf(-2.0f, 0), 0.5f);
}

TEST(TempoPitchCall, TheRingSizeFollowsTheAlgorithm)
{
    // The first two rows differ only in the second argument, which takes the size for 0x8 from
    // 70000 down to 28000.
    EXPECT_EQ(RingSizeFor(0x8, false, 1, 1024), 70000);
    EXPECT_EQ(RingSizeFor(0x8, true, 1, 1024), 28000);
    EXPECT_EQ(RingSizeFor(0x4, true, 1, 1024), 30000);
    EXPECT_EQ(RingSizeFor(0x10, false, 1, 1024), 40000);
    EXPECT_EQ(RingSizeFor(0x80, false, 4, 30000), 60000);
    EXPECT_EQ(RingSizeFor(0x2, true, 1, 1024), 90000);
}

namespace {

// A tempo and pitch effect that reads a quiet float sine, started for the
// call to pull from.
class PullingEffect {
public:
    // Both formats are set before the play start, and the fill function is attached between the
    // global and the local start. The checks are EXPECTs because gtest's ASSERT macros return from
    // the function and can't be used in a constructor.
    explicit PullingEffect(AEFillFunction fill = &Fill) : m_playSpec(MakeDefaultPlaySpec(44100)), m_effect(&m_playSpec)
    {
        m_effect.SetAudioProperty(4, AFX_FORMAT_STEREO_FLOAT);
        m_effect.SetAudioProperty(5, AFX_FORMAT_STEREO_FLOAT);
        m_owner.data = &m_next;
        EXPECT_GE(m_effect.GlobalPlayStart(&m_playSpec), 0);
        EXPECT_EQ(m_effect.SetAsynchronFillFunction(&m_owner, 0, fill), 0);
        EXPECT_GE(m_effect.LocalPlayStart(0), 0);
    }
    ~PullingEffect()
    {
        // Stops in the reverse order of the starts.
        m_effect.LocalPlayStop();
        m_effect.GlobalPlayStop();
    }
    CTempoPitchEff& Effect() { return m_effect; }

private:
    static int Fill(AEOwnerDataHolder* holder)
    {
        auto* next = static_cast<int64_t*>(holder->ownerData->data);
        auto* out = static_cast<float*>(holder->target);
        // The length is in bytes and a stereo float frame takes 8. The counter lives in the
        // owner's data, so the sine goes on without a phase jump at the next request.
        for (int32_t i = 0; i < holder->length / 8; ++i, ++*next)
            out[2 * i] = out[2 * i + 1] = static_cast<float>(0.1 * std::sin(0.05 * static_cast<double>(*next)));
        return 1;
    }

    // Must stay declared before m_effect, which is constructed with its address.
    AFXPlaySpec m_playSpec;
    CTempoPitchEff m_effect;
    AEOwnerData m_owner;
    int64_t m_next = 0;
};

} // namespace

// Two blocks through the call for each algorithm: the second shows the
// engine as the algorithm set it up (the first block's start-up resets the
// mode factor).
TEST(TempoPitchCall, EachAlgorithmSetsUpItsModeRingAndResampler)
{
    // The two rows of algorithm 1 differ only in the quality asked for, 24 and 0, and the
    // resampler takes it over as it is. Algorithm 4 ends at resampler quality 0 although 24 was
    // asked for.
    struct Case {
        int algorithm;
        float quality;
        int32_t grainMode, analysisKind, slotParam;
        float modeFactor;
        int32_t resamplerQuality, ringSize, slotVocoder, resampleOnly;
    } const cases[] = {
        {0, 24, 1, 1, 100, 5, 24, 90000, 0, 0}, // fewer than two beats: splicing
        {1, 24, 1, 1, 100, 5, 24, 70000, 0, 0},  {1, 0, 1, 1, 100, 5, 0, 70000, 0, 0},
        {2, 24, 0, 1, 100, 25, 24, 90000, 0, 0}, {3, 24, 4, 1, 250, 5, 24, 90000, 0, 0},
        {4, 24, 3, 2, 800, 5, 0, 40000, 0, 0},   {5, 24, 2, 0, 500, 5, 24, 30000, 0, 0},
        {6, 24, 1, 1, 100, 5, 24, 70000, 0, 0},  {7, 24, 1, 0, 100, 5, 24, 40000, 0, 1},
        {8, 24, 4, 1, 800, 5, 24, 90000, 1, 0},  {9, 24, 1, 1, 100, 5, 24, 90000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " quality " << c.quality);
        PullingEffect pulling;
        pulling.Effect().SetParameterValueById(CTempoPitchEff::kQuality, c.quality);
        // Set for every algorithm, so that the check below also shows that the others leave their
        // voices' offset at 0.
        pulling.Effect().SetParameterValueById(CTempoPitchEff::kHarmonizerOffset, 0.25f);
        std::vector<float> block(2 * 1024);
        StretchControl control;
        control.algorithmFlags = StretchControl::kAlgorithmBits[c.algorithm];
        control.tempo = 1.25f;
        control.isFloat = 1;
        for (int i = 0; i < 2; ++i) {
            control.data = block.data();
            control.byteLength = static_cast<int32_t>(block.size() * sizeof(float));
            // The result counts single channel values: 1024 stereo frames, or 8192 bytes, give
            // 2048.
            ASSERT_EQ(ProcessTempoPitchBlock(&control, &pulling.Effect()), 2048);
        }
        const StretchEngine& engine = *control.engine;
        EXPECT_EQ(engine.grainMode, c.grainMode);
        EXPECT_EQ(engine.analysisKind, c.analysisKind);
        EXPECT_EQ(engine.slotParam, c.slotParam);
        EXPECT_EQ(engine.modeFactor, c.modeFactor);
        EXPECT_EQ(engine.quality, c.resamplerQuality);
        EXPECT_EQ(control.ringSize, c.ringSize);
        EXPECT_EQ(engine.slotVocoder, c.slotVocoder);
        EXPECT_EQ(engine.resampleOnly, c.resampleOnly);
        // The voices of the multi-voice algorithm follow the harmonizer's delay.
        EXPECT_EQ(engine.grainEngine.multiVoice.harmonizerOffset, c.algorithm == 4 ? 0.25 : 0.0);
        // The mixed algorithms ask for long transitions while parameter 14 is 0.
        EXPECT_EQ(engine.longTransitions, c.algorithm == 3 || c.algorithm == 8 ? 1 : 0);
        EXPECT_EQ(control.stretchingActive, 1);
        // Both blocks were stretched from the input they asked for.
        EXPECT_EQ(engine.stream.produced, 2 * 2048);
        // At tempo 1.25 the 4096 values produced need about 5120 of input; the margin of 10 allows
        // for a position slightly short of that.
        EXPECT_GT(engine.stream.consumed, 2 * 2048 * 1.25 - 10);
        // Leaves the reference `engine` dangling, so every check on it has to come before this
        // call.
        DestroyStretchEngine(&control);
        EXPECT_EQ(control.engine, nullptr);
    }
}

// Under automation a fresh stream binds an empty factor curve sized for
// the tempo: the block plays at the static factors with the pitch at 0.
TEST(TempoPitchCall, AutomationBindsAnEmptyFactorCurveAndPlaysAtTheTempo)
{
    // For algorithms 1 and 5 the window equals the ring size in the table above times the tempo:
    // 70000 × 1.25 = 87500 and 30000 × 1.25 = 37500. Algorithm 2 does not follow this pattern.
    struct Case {
        int algorithm;
        int32_t window;
    } const cases[] = {{1, 87500}, {2, 70000}, {5, 37500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm);
        PullingEffect pulling;
        std::vector<float> block(2 * 1024);
        StretchControl control;
        control.algorithmFlags = StretchControl::kAlgorithmBits[c.algorithm];
        control.tempo = 1.25f;
        // Starts away from 0, so that the 0 expected at the end shows that the call itself cleared
        // the pitch.
        control.pitch = 5;
        control.options = StretchControl::kAutomation;
        control.isFloat = 1;
        for (int i = 0; i < 3; ++i) {
            control.data = block.data();
            control.byteLength = static_cast<int32_t>(block.size() * sizeof(float));
            ASSERT_EQ(ProcessTempoPitchBlock(&control, &pulling.Effect()), 2048);
        }
        const FactorCurve& curve = control.engine->stage.curve;
        EXPECT_EQ(curve.active, 1);
        EXPECT_EQ(curve.effect, &pulling.Effect());
        EXPECT_EQ(curve.window, c.window);
        EXPECT_EQ(curve.count, 0);
        EXPECT_EQ(control.pitch, 0.0f);
        EXPECT_EQ(control.engine->stream.produced, 3 * 2048);
        EXPECT_GT(control.engine->stream.consumed, 3 * 2048 * 1.25 - 10);
        DestroyStretchEngine(&control);
    }
}

namespace {

constexpr int64_t kClickSpacing = 22050, kFirstClick = 11025;

// A decaying 1 kHz burst every half second.
int FillClicks(AEOwnerDataHolder* holder)
{
    auto* next = static_cast<int64_t*>(holder->ownerData->data);
    auto* out = static_cast<float*>(holder->target);
    for (int32_t i = 0; i < holder->length / 8; ++i, ++*next) {
        // The ten added spacings keep the dividend positive before the first click, where % would
        // otherwise give a negative remainder: frame 0 gives 209475 % 22050 = 11025. By the cut at
        // 3000 frames the burst has decayed to about 0.0002.
        const int64_t since = (*next - kFirstClick + 10 * kClickSpacing) % kClickSpacing;
        const double x = *next >= kFirstClick && since < 3000
                             ? 0.4 * std::exp(-since / 400.0) * std::sin(2 * M_PI * 1000 * since / 44100.0)
                             : 0;
        out[2 * i] = out[2 * i + 1] = static_cast<float>(x);
    }
    return 1;
}

} // namespace

// The frames pulled ahead go through the onset detector: its onsets lie
// just before the clicks, for the splices to keep them whole.
TEST(TempoPitchCall, TheInputPulledAheadIsAnalysedForOnsets)
{
    PullingEffect pulling(&FillClicks);
    std::vector<float> block(2 * 1024);
    StretchControl control;
    control.algorithmFlags = StretchControl::kAlgorithmBits[1];
    control.tempo = 1.25f;
    control.isFloat = 1;
    for (int i = 0; i < 40; ++i) {
        control.data = block.data();
        control.byteLength = static_cast<int32_t>(block.size() * sizeof(float));
        ASSERT_EQ(ProcessTempoPitchBlock(&control, &pulling.Effect()), 2048);
    }
    const StretchEngine& engine = *control.engine;
    const int32_t analysed = engine.onsetDetector.consumed;
    // The stream counts single channel values and the detector counts frames, hence the half.
    EXPECT_EQ(analysed, engine.stream.pulled / 2);
    // A click counts only once 1000 frames after it have been analysed, so the third, at 55125,
    // needs 56125. The 40 blocks play just 40 × 1024 × 1.25 = 51200 input frames, so reaching
    // three clicks relies on the input pulled ahead.
    const int32_t clicks = static_cast<int32_t>((analysed - kFirstClick - 1000) / kClickSpacing) + 1;
    ASSERT_GE(clicks, 3);
    for (int32_t k = 0; k < clicks; ++k) {
        const int64_t click = kFirstClick + k * kClickSpacing;
        const int32_t onset = engine.grainEngine.onsets[static_cast<size_t>(k)];
        EXPECT_LE(onset, click) << k;
        EXPECT_GE(onset, click - 150) << k;
    }
    // The entry after the last expected onset is still empty, so the detector found nothing
    // besides the clicks.
    EXPECT_EQ(engine.grainEngine.onsets[static_cast<size_t>(clicks)], 0);
    DestroyStretchEngine(&control);
}

// The multi-voice algorithm pitch-shifts by its pitch-synchronous grains:
// a glottal pulse train at 220.5 Hz seven semitones up in whole periods.
TEST(TempoPitchCall, TheVoicesAlgorithmShiftsThePitchByItsPeriods)
{
    constexpr int32_t kPeriod = 200;
    // Static, so that the lambda below can use it without a capture; a lambda with captures would
    // not convert to the plain function pointer that the effect takes.
    static const std::vector<float> period = GlottalPulses(kPeriod, kPeriod);
    PullingEffect pulling([](AEOwnerDataHolder* holder) {
        auto* next = static_cast<int64_t*>(holder->ownerData->data);
        auto* out = static_cast<float*>(holder->target);
        for (int32_t i = 0; i < holder->length / 8; ++i, ++*next)
            out[2 * i] = out[2 * i + 1] = period[static_cast<size_t>(*next % kPeriod)] / 32768;
        return 1;
    });
    StretchControl control;
    control.algorithmFlags = StretchControl::kAlgorithmBits[4];
    control.tempo = 1.0f;
    control.pitch = 7;
    control.isFloat = 1;
    std::vector<float> block(2 * 1024);
    std::vector<int16_t> left;
    for (int i = 0; i < 120; ++i) {
        control.data = block.data();
        control.byteLength = static_cast<int32_t>(block.size() * sizeof(float));
        ASSERT_EQ(ProcessTempoPitchBlock(&control, &pulling.Effect()), 2048);
        // The output replaces the block's contents, and the step of 2 picks out the left channel.
        for (size_t f = 0; f < block.size(); f += 2)
            left.push_back(static_cast<int16_t>(block[f] * 32767));
    }
    DestroyStretchEngine(&control);
    // The input's partials lie at 220.5 Hz and its multiples: none in range.
    const std::vector<double> peaks = SpectrumPeaks(left, 1, 250, 400);
    ASSERT_EQ(peaks.size(), 1u);
    // The shifted period is rounded to whole frames: 200 × 2^(-7/12) is about 133.48, which
    // becomes 133, so the peak is expected near 44100 / 133 = 331.6 Hz and not at the exact
    // interval's 330.4 Hz.
    const double expected = 44100 / std::ceil(std::pow(2.0, -7.0 / 12) * kPeriod - 0.5);
    EXPECT_NEAR(peaks[0], expected, expected * 0.005);
}
