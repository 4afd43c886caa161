#include "tempo/OnsetDetector.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Stereo frames in 16-bit scale: a quiet bed with hits, each a decaying
// tone burst starting at its frame.
struct Signal {
    int32_t frames = 44100;
    double bed = 0; // amplitude of a 200 Hz bed under every threshold
    int32_t bedFadeIn = 0;
    double hz = 1000; // of the bursts; 0: a decaying positive step
    double amplitude = 12000;
    double decay = 800; // frames
    std::vector<int32_t> hits;

    std::vector<float> Render() const
    {
        std::vector<float> v(2 * static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            double x = bed * std::min(1.0, bedFadeIn ? i / static_cast<double>(bedFadeIn) : 1.0) *
                       std::sin(2 * std::numbers::pi * 200 * i / kRate);
            for (int32_t h : hits)
                if (i >= h && i < h + 4000)
                    x += amplitude * std::exp(-(i - h) / decay) *
                         (hz > 0 ? std::sin(2 * std::numbers::pi * hz * (i - h) / kRate) : 1.0);
            v[2 * static_cast<size_t>(i)] = v[2 * static_cast<size_t>(i) + 1] = static_cast<float>(x);
        }
        return v;
    }
};

struct Detection {
    std::vector<int32_t> onsets; // accepted, in order
    OnsetDetector detector;
};

// The signal through a fresh detector in blocks of `blockFrames`.
void Detect(Detection& run, const std::vector<float>& frames, int32_t blockFrames = 16000,
            OnsetInput input = OnsetInput::kScaledStereo)
{
    std::vector<int32_t> ring(OnsetDetector::kRing, 0);
    run.detector.Reset(1);
    const auto total = static_cast<int32_t>(frames.size() / 2);
    for (int32_t at = 0; at < total; at += blockFrames) {
        OnsetBlock block;
        block.input = input;
        block.floats = frames.data() + 2 * static_cast<size_t>(at);
        block.frames = std::min(blockFrames, total - at);
        block.followingFloats = block.floats + 2 * static_cast<size_t>(block.frames);
        block.followingFrames = std::min(blockFrames, total - at - block.frames);
        block.onsets = ring.data();
        block.firstBlock = at == 0;
        block.addBeat = [&](int32_t p) { run.onsets.push_back(p); };
        run.detector.ProcessBlock(block);
    }
}

std::vector<int32_t> OnsetsOf(const Signal& s, float sensitivity, int32_t strict = 1, int32_t blockFrames = 16000)
{
    Detection run;
    run.detector.sensitivity = sensitivity;
    run.detector.strict = strict;
    Detect(run, s.Render(), blockFrames);
    return run.onsets;
}

} // namespace

TEST(OnsetDetector, ThresholdAndSpacingFollowTheSensitivity)
{
    struct Case {
        float sensitivity;
        int32_t strict, threshold, spacing;
    } const cases[] = {{50, 1, 2500, 2500}, {95, 1, 250, 1600},  {99, 1, 50, 750},     {99.9f, 1, 5, 450},
                       {50, 0, 4000, 2500}, {45, 1, 2750, 2500}, {98.5f, 1, 75, 1000}, {97, 1, 150, 1300}};
    for (const Case& c : cases) {
        OnsetDetector d;
        d.sensitivity = c.sensitivity;
        d.strict = c.strict;
        EXPECT_EQ(d.Threshold(), c.threshold) << c.sensitivity;
        EXPECT_EQ(OnsetDetector::Spacing(d.Threshold()), c.spacing) << c.sensitivity;
    }
}

TEST(OnsetDetector, SilenceASteadyToneAndQuietHitsGiveNoOnsets)
{
    Signal silence;
    EXPECT_TRUE(OnsetsOf(silence, 99).empty());
    Signal tone;
    tone.bed = 10000;
    tone.bedFadeIn = 22050;
    EXPECT_TRUE(OnsetsOf(tone, 50).empty());
    // However steep, a window maximum of 200 or less is no onset.
    Signal quiet;
    quiet.amplitude = 95;
    quiet.hits = {5000, 15000};
    EXPECT_TRUE(OnsetsOf(quiet, 99.9f).empty());
}

// Hits 2100 frames apart, three windows: the spacing of sensitivity 50
// keeps the first. (Equal hits two windows apart make one onset at any
// sensitivity: the second window rises nothing above the first.)
TEST(OnsetDetector, TheSpacingOfTheSensitivityDecidesOnCloseHits)
{
    Signal two;
    two.decay = 100;
    two.hits = {10900, 13000};
    EXPECT_EQ(OnsetsOf(two, 50).size(), 1u);
    EXPECT_EQ(OnsetsOf(two, 99).size(), 2u);
}

// Each onset lies just before its hit, in the quiet slot before the rise,
// and its measures describe the burst.
TEST(OnsetDetector, OnsetsLieJustBeforeTheirHitsWithLevelAndClass)
{
    Signal s;
    s.hits = {5000, 16000, 27370, 38000};
    Detection run;
    run.detector.sensitivity = 50;
    run.detector.strict = 1;
    Detect(run, s.Render());
    ASSERT_EQ(run.onsets.size(), s.hits.size());
    for (size_t i = 0; i < s.hits.size(); ++i) {
        EXPECT_LE(run.onsets[i], s.hits[i]) << i;
        EXPECT_GE(run.onsets[i], s.hits[i] - 150) << i;
    }
    // A 1 kHz burst: about 27 sign changes in 600 frames; its level is
    // the burst's mean over them.
    EXPECT_EQ(run.detector.classes[0], 3);
    EXPECT_GE(run.detector.levels[0], 3);
    EXPECT_LE(run.detector.levels[0], 7);
    EXPECT_NEAR(run.detector.rises[0], 24000, 500);
    EXPECT_EQ(run.detector.firstOnset, run.onsets[0]);
    Signal bright = s;
    bright.hz = 3000;
    Detection second;
    second.detector.strict = 1;
    Detect(second, bright.Render());
    ASSERT_FALSE(second.onsets.empty());
    EXPECT_EQ(second.detector.classes[0], 1);
}

TEST(OnsetDetector, AHitInTheFirstWindowIsReportedAt460)
{
    Signal s;
    s.hz = 0; // no zero crossing to move to
    s.hits = {200, 20000};
    const std::vector<int32_t> onsets = OnsetsOf(s, 50);
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_EQ(onsets[0], 460);
}

// Over a bed the onset moves back to the bed's falling zero crossing; in
// silence there is none and the onset keeps its place.
TEST(OnsetDetector, OnsetsSnapBackToAFallingZeroCrossing)
{
    Signal s;
    s.hits = {10510};
    const std::vector<int32_t> plain = OnsetsOf(s, 50);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0], 10450);
    s.bed = 150;
    const std::vector<float> frames = s.Render();
    const std::vector<int32_t> snapped = OnsetsOf(s, 50);
    ASSERT_EQ(snapped.size(), 1u);
    const int32_t p = snapped[0];
    EXPECT_LE(p, 10450);
    EXPECT_GE(p, 10450 - 250);
    EXPECT_GE(frames[2 * static_cast<size_t>(p)], 0.0f);
    EXPECT_LT(frames[2 * static_cast<size_t>(p) + 2], 0.0f);
}

// The detector carries its windows across blocks: any block size finds
// the same onsets.
TEST(OnsetDetector, TheBlockSizeDoesNotMoveTheOnsets)
{
    Signal s;
    s.bed = 150;
    s.hits = {3000, 9999, 21234, 30001, 41000};
    const std::vector<int32_t> whole = OnsetsOf(s, 60, 1, 44100);
    EXPECT_EQ(whole.size(), s.hits.size());
    EXPECT_EQ(OnsetsOf(s, 60, 1, 64), whole);
    EXPECT_EQ(OnsetsOf(s, 60, 1, 4096), whole);
    EXPECT_EQ(OnsetsOf(s, 60, 1, 999), whole);
}

// The stretch engine's ring holds floats in -1..1 or 16-bit frames.
TEST(OnsetDetector, RingInputsAreBroughtToTheSixteenBitScale)
{
    Signal s;
    s.hits = {5000, 16000};
    const std::vector<float> scaled = s.Render();
    std::vector<float> unit(scaled.size());
    std::vector<int16_t> sixteen(scaled.size());
    for (size_t i = 0; i < scaled.size(); ++i) {
        unit[i] = scaled[i] / 32768.0f;
        sixteen[i] = static_cast<int16_t>(scaled[i]);
    }
    Detection fromUnit;
    fromUnit.detector.strict = 1;
    Detect(fromUnit, unit, 16000, OnsetInput::kUnitStereo);
    EXPECT_EQ(fromUnit.onsets.size(), 2u);
    Detection from16;
    from16.detector.strict = 1;
    std::vector<int32_t> ring(OnsetDetector::kRing, 0);
    from16.detector.Reset(1);
    OnsetBlock block;
    block.input = OnsetInput::kStereo16;
    block.samples16 = sixteen.data();
    block.frames = s.frames;
    block.onsets = ring.data();
    block.firstBlock = true;
    from16.detector.ProcessBlock(block);
    EXPECT_EQ(ring[0], fromUnit.onsets[0]);
    EXPECT_EQ(ring[1], fromUnit.onsets[1]);
}

// Onsets go to the engine's beat table in its modes; the range's end
// stops the run and closes the ring.
TEST(OnsetDetector, TheBeatTableTakesOnsetsAndTheEndStopsTheRun)
{
    Signal s;
    s.hits = {5000, 16000, 27000};
    const std::vector<float> frames = s.Render();
    std::vector<int32_t> table(110, 0), ring(OnsetDetector::kRing, 0);
    for (int32_t mode : {1, 2}) {
        OnsetDetector d;
        d.strict = 1;
        d.beatTable = table.data();
        d.Reset(mode);
        std::ranges::fill(table, 0);
        std::ranges::fill(ring, 0);
        OnsetBlock block;
        block.floats = frames.data();
        block.frames = s.frames;
        block.onsets = ring.data();
        block.firstBlock = true;
        block.end = 20000;
        EXPECT_EQ(d.ProcessBlock(block), 1) << mode;
        EXPECT_EQ(d.consumed, 20000) << mode;
        EXPECT_EQ(ring[2], 20000) << mode;
        EXPECT_EQ(d.beatTableAt, mode == 1 ? 2 : 0) << mode;
        EXPECT_EQ(table[1], mode == 1 ? ring[1] : 0) << mode;
    }
}

// The one falling crossing lies 300 frames back: beyond the reach of
// buffered input (250 frames), within that of ring input (450).
TEST(OnsetDetector, TheSnapReachFollowsTheInput)
{
    Signal s;
    s.hz = 0;
    s.hits = {10510};
    std::vector<float> frames = s.Render();
    for (int32_t i = 0; i < 10510; ++i)
        frames[2 * static_cast<size_t>(i)] = frames[2 * static_cast<size_t>(i) + 1] = i <= 10150 ? 100.0f : -100.0f;
    Detection scaled;
    scaled.detector.strict = 1;
    Detect(scaled, frames);
    ASSERT_EQ(scaled.onsets.size(), 1u);
    EXPECT_EQ(scaled.onsets[0], 10450);
    std::vector<float> unit(frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        unit[i] = frames[i] / 32768.0f;
    Detection ring;
    ring.detector.strict = 1;
    Detect(ring, unit, 16000, OnsetInput::kUnitStereo);
    ASSERT_EQ(ring.onsets.size(), 1u);
    EXPECT_EQ(ring.onsets[0], 10150);
}

// A hit shorter than a slot leaves the slot after it quiet: the onset
// still lies before the hit, not after it.
TEST(OnsetDetector, AShortHitIsPlacedBeforeItself)
{
    Signal s;
    s.hz = 0;
    s.decay = 10;
    s.hits = {11025, 20010, 33075};
    const std::vector<int32_t> onsets = OnsetsOf(s, 50, 0);
    ASSERT_EQ(onsets.size(), s.hits.size());
    for (size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_LE(onsets[i], s.hits[i]) << i;
        EXPECT_GE(onsets[i], s.hits[i] - 150) << i;
    }
}

// A cleared continue flag stops the frame loop inside a block: the frames
// after it are not taken, so the hit they hold is not found.
TEST(OnsetDetector, AClearedContinueFlagStopsTheBlock)
{
    Signal s;
    s.hits = {5000};
    const std::vector<float> frames = s.Render();
    for (int32_t going : {1, 0}) {
        std::atomic<int32_t> keepGoing{going};
        std::vector<int32_t> ring(OnsetDetector::kRing, 0);
        OnsetDetector d;
        d.strict = 1;
        d.Reset(1);
        OnsetBlock block;
        block.floats = frames.data();
        block.frames = 16000;
        block.onsets = ring.data();
        block.firstBlock = true;
        block.keepGoing = &keepGoing;
        d.ProcessBlock(block);
        EXPECT_EQ(d.consumed, going ? 16000 : 0) << going;
        EXPECT_EQ(ring[0] != 0, going == 1) << going;
    }
}
