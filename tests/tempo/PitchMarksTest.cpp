// The pitch-mark analysis on synthetic glottal pulse trains: the marks of
// voiced input lie one true period apart within a sample, silence gives
// forced unvoiced marks, and the frame sizes follow the sample rate.
#include "tempo/PitchMarks.h"

#include "GlottalPulses.h"

#include "tempo/InputRing.h"
#include "tempo/ProcessSlots.h"
#include "tempo/StretchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<PitchMark> Analyse(const std::vector<float>& input, int32_t block = 4096)
{
    PitchMarkAnalysis analysis(PitchMarkSettings{});
    for (size_t at = 0; at + static_cast<size_t>(block) <= input.size(); at += static_cast<size_t>(block))
        analysis.Analyse(std::span(input).subspan(at, static_cast<size_t>(block)), block, true, 0);
    return analysis.Marks();
}

TEST(PitchMarks, VoicedMarksLieOneTruePeriodApart)
{
    for (int32_t period : {294, 200, 441}) {
        const std::vector<PitchMark> marks = Analyse(GlottalPulses(period, 3 * 44100));
        int checked = 0;
        // Every voiced mark at the same place of its period, within a sample.
        double phase = -1;
        for (size_t i = 1; i < marks.size(); ++i) {
            if (marks[i].strength < 1 || marks[i - 1].strength < 1 || marks[i].position < 44100 / 2)
                continue;
            const double a = marks[i - 1].position + marks[i - 1].fraction, b = marks[i].position + marks[i].fraction;
            EXPECT_NEAR(b - a, period, 1.0) << period << " at " << marks[i].position;
            const double at = std::fmod(b, period);
            if (phase < 0)
                phase = at;
            EXPECT_NEAR(std::remainder(at - phase, period), 0, 1.0) << period << " at " << marks[i].position;
            ++checked;
        }
        EXPECT_GT(checked, 2 * 44100 / period) << period;
    }
}

// Stereo pulses pulled block by block, as the engine's input sees them.
class PulseSource : public UpstreamSource {
public:
    explicit PulseSource(std::vector<float> mono) : m_mono(std::move(mono)) {}
    bool Read(void* target, int32_t bytes, std::vector<StretchMarker>&) override
    {
        auto* out = static_cast<float*>(target);
        for (int32_t i = 0; i < bytes / 8; ++i, ++m_next) {
            const float v = m_next < m_mono.size() ? m_mono[m_next] / 32768.0f : 0.0f;
            out[2 * i] = out[2 * i + 1] = v;
        }
        return true;
    }

private:
    std::vector<float> m_mono;
    size_t m_next = 0;
};

TEST(PitchMarks, TheEngineMarksThePulledInputInPitchMarkMode)
{
    constexpr int32_t kPeriod = 294, kBlock = 4096;
    PulseSource source(GlottalPulses(kPeriod, 2 * 44100));
    InputRing ring;
    ASSERT_TRUE(ring.Init(0, 1, 1 << 16, 0));
    ProcessSlotTable slots;
    RingFeed feed;
    feed.source = &source;
    feed.slots = &slots;
    StretchEngine engine(1024, 1);
    engine.analysisKind = StretchEngine::kPitchMarkAnalysis;
    std::vector<float> pulled(2 * kBlock);
    for (int32_t at = 0; at + kBlock <= 2 * 44100; at += kBlock) {
        ReadInputRing(ring, feed, {at, kBlock, true, true}, pulled.data(), nullptr);
        engine.AnalyseBlock(ring, feed, at, kBlock);
    }
    ASSERT_TRUE(engine.pitchMarks);
    int voiced = 0;
    const std::vector<PitchMark> marks = engine.pitchMarks->Marks();
    for (size_t i = 1; i < marks.size(); ++i)
        if (marks[i].strength == 1 && marks[i - 1].strength == 1 && marks[i].position > 22050) {
            EXPECT_NEAR(marks[i].position + marks[i].fraction - marks[i - 1].position - marks[i - 1].fraction, kPeriod,
                        1.0);
            ++voiced;
        }
    EXPECT_GT(voiced, 44100 / kPeriod);
}

TEST(PitchMarks, SilenceGivesForcedUnvoicedMarks)
{
    const std::vector<PitchMark> marks = Analyse(std::vector<float>(44100, 0.0f));
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks[0].position, 0); // the first finished value
    for (const PitchMark& m : marks)
        EXPECT_EQ(m.strength, 0.0f);
    // Forced marks every N/R + 1 reduced values: 1028 input samples.
    for (size_t i = 1; i < marks.size(); ++i)
        EXPECT_NEAR(marks[i].position - marks[i - 1].position, 1028, 8);
}

// One frame's spectrum (N = 1024) over a falling floor, with a weaker
// partial at bin 319 and the strongest in the bin below Nyquist: the band
// kept around the fundamental is topped by the Nyquist bin. Fed twice, the
// second frame finds the tracked bin again, and its band walk passes the
// Nyquist bin and the one below: a positive product of a passed bin's real
// part and the imaginary part before it resets the stability count.
TEST(PitchMarks, ABandToppedByTheNyquistBinIsKeptAndResetsTheStabilityThere)
{
    constexpr int n = 1024;
    struct Case {
        float imaginaryBelowNyquist; // its product with the Nyquist bin's real part
        int32_t stability;
    };
    for (const Case c : {Case{0.0f, 1}, Case{1.0f, 0}}) {
        SCOPED_TRACE(c.imaginaryBelowNyquist);
        std::vector<float> spectrum(n + 2);
        for (int bin = 1; bin <= n / 2; ++bin)
            spectrum[2 * static_cast<size_t>(bin)] = 0.01f * (1 - bin / 1024.0f);
        spectrum[2 * 319] = 300;
        spectrum[2 * 510] = 500;
        spectrum[2 * 510 + 1] = -1; // negative against the partial above it
        spectrum[2 * 511] = 1000;
        spectrum[2 * 511 + 1] = c.imaginaryBelowNyquist;
        PitchMarkAnalysis analysis(PitchMarkSettings{});
        std::vector<float> band;
        for (int frame = 0; frame < 2; ++frame) {
            band = spectrum;
            analysis.SelectHarmonicBand(band, [&]() -> const std::vector<float>& { return spectrum; });
        }
        EXPECT_EQ(analysis.trackedBin(), 511);
        EXPECT_EQ(analysis.stability(), c.stability);
        // The band: the two top bins and Nyquist, as they were.
        for (size_t k = 0; k <= 1020; ++k)
            ASSERT_EQ(band[k], 0.0f) << k;
        for (size_t k = 1021; k < n + 2; ++k)
            EXPECT_EQ(band[k], spectrum[k]) << k;
    }
}

TEST(PitchMarks, SizesFollowTheRate)
{
    struct Case {
        int32_t rate;
        uint32_t flags;
        int32_t l, n, r, h;
    };
    const Case cases[] = {
        {44100, 0, 4096, 1024, 4, 32},
        {48000, 0, 4096, 1024, 4, 32},
        {22050, 0, 2048, 512, 4, 16},
        {44100, 3, 4096, 4096, 1, 128},
    };
    for (const Case& c : cases) {
        PitchMarkAnalysis a(PitchMarkSettings{c.flags, c.rate, 1});
        EXPECT_EQ(a.bandFrame(), c.l) << c.rate;
        EXPECT_EQ(a.analysisFrame(), c.n) << c.rate;
        EXPECT_EQ(a.reduction(), c.r) << c.rate;
        EXPECT_EQ(a.hop(), c.h) << c.rate;
    }
}

} // namespace
