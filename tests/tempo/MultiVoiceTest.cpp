// The multi-voice mode: the pitch factors and delays of the voices, and a
// harmonizer of three voices over a glottal pulse train at 220.5 Hz whose
// pitches numpy finds in the stretched sample.
#include "tempo/MultiVoice.h"

#include "GlottalPulses.h"
#include "SpectrumPeaks.h"
#include "WaveProject.h"
#include "tempo/CurveWindow.h"
#include "tempo/OfflineStretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(MultiVoice, PitchFactorsByModeAndTheVoicesDelays)
{
    MultiVoiceRecord record;
    record.curves[1] = {{0, 12, -5, 65, kCurveNoValue}, 1000, 100};
    const struct {
        int32_t mode, kind, voice, position;
        double factor, resample;
    } cases[] = {
        {MultiVoiceRecord::kFormant, 1, 0, 0, 1.5, 1.5},  // the grains resampled by the formant factor
        {MultiVoiceRecord::kFormant, 0, 0, 0, 1.5, 0.75}, // else by the auxiliary factor
        {MultiVoiceRecord::kNone, 1, 0, 0, 1.0, 1.0},
        {MultiVoiceRecord::kNone, 0, 0, 0, 1.0, 0.5},    // the resample factor left as it was
        {MultiVoiceRecord::kCurve, 0, 1, 999, 1.0, 1.0}, // before the curve
        {MultiVoiceRecord::kCurve, 0, 1, 1000, 1.0, 1.0},
        {MultiVoiceRecord::kCurve, 0, 1, 1100, 0.5, 1.0},                     // an octave up: half the period
        {MultiVoiceRecord::kCurve, 0, 1, 1200, std::pow(2.0, 5.0 / 12), 1.0}, // five semitones down
        {MultiVoiceRecord::kCurve, 0, 1, 1300, -1.0, 1.0},                    // beyond 64 semitones
        {MultiVoiceRecord::kCurve, 0, 1, 1499, -1.0, 1.0},                    // a marker value
        {MultiVoiceRecord::kCurve, 0, 2, 1500, 1.0, 1.0},                     // a voice without a curve
        {MultiVoiceRecord::kCurve, 0, 1, 1500, 1.0, 1.0},                     // the range repeats
    };
    for (const auto& c : cases) {
        record.kind = c.kind;
        record.voice = c.voice;
        double resample = 0.5;
        EXPECT_NEAR(VoicePitchFactor(resample, c.position, c.mode, record, 1.5, 0.75), c.factor, 1e-12)
            << c.mode << " at " << c.position;
        EXPECT_DOUBLE_EQ(resample, c.resample) << c.mode << " at " << c.position;
    }
    // Between two points the value ramps toward the next one: 150 frames in,
    // 0.51 of the way from 12 to -5 semitones.
    record.voice = 1;
    double resample = 0;
    EXPECT_NEAR(VoicePitchFactor(resample, 1150, MultiVoiceRecord::kCurve, record, 1.5, 0.75),
                std::pow(2.0, -(12 - 17 * 0.51) / 12), 1e-6);
    record.harmonizerOffset = 0.12;
    const std::pair<int32_t, double> offsets[] = {{0, 0}, {1, 0.12}, {3, 0.04}};
    for (const auto& [voice, seconds] : offsets) {
        record.voice = voice;
        EXPECT_DOUBLE_EQ(VoiceTimeOffset(record), seconds) << voice;
    }
}

TEST(MultiVoice, AHarmonizerOfThreeVoicesSingsTheirCurvesPitches)
{
    constexpr int32_t kFrames = 3 * 44100;
    const std::vector<float> pulses = GlottalPulses(200, kFrames);
    WaveProject source(std::vector<int16_t>(pulses.begin(), pulses.end()));
    WaveProject target(std::vector<int16_t>(10, 0));
    source.project.pi_Periods = target.project.pi_Periods = 44100;
    StretchFrontEnd front;
    SetStretchParameters(front, &source.project, 1.0, StretchType::kVoices);
    StretchEngine& engine = *front.engine;
    engine.pitchFactorMode = MultiVoiceRecord::kCurve;
    MultiVoiceRecord& voices = engine.grainEngine.multiVoice;
    voices.voiceType = 1; // three voices
    const float semitones[] = {0, 4, 7};
    std::vector<double> expected;
    for (int32_t i = 0; i < 3; ++i) {
        voices.curves[static_cast<size_t>(i)] = {{semitones[i]}, 0, kFrames};
        // Whole periods of the voice's pitch against A 440.
        expected.push_back(44100 / std::ceil(std::pow(2.0, -semitones[i] / 12) * kA440Period));
    }
    ASSERT_EQ(RunStretch(front, &source.project, &target.project, StretchType::kVoices), 1);
    ASSERT_EQ(target.project.pi_Size, kFrames);
    const std::vector<double> found = SpectrumPeaks(Values(target.sample, kFrames), 3, 300, 800);
    ASSERT_EQ(found.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(found[i], expected[i], expected[i] * 0.002) << "voice " << i;
}
