#include "audio/TimeStretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kRate = 44100;

// Stereo: a sine on the left, the same sine at half level on the right.
std::vector<float> Sine(double hz, int32_t frames)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) {
        const auto x = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / kRate));
        v[2 * i] = x;
        v[2 * i + 1] = 0.5f * x;
    }
    return v;
}

std::vector<float> Stretch(const std::vector<float>& in, double tempo, double pitch, int32_t chunk, int32_t outFrames)
{
    CTimeStretch stretch(2, kRate);
    stretch.SetFactors(tempo, pitch);
    const auto frames = static_cast<int32_t>(in.size() / 2);
    for (int32_t at = 0; at < frames; at += chunk)
        stretch.Write(in.data() + 2 * static_cast<size_t>(at), std::min(chunk, frames - at));
    stretch.Flush();
    std::vector<float> out(2 * static_cast<size_t>(outFrames));
    EXPECT_EQ(stretch.Read(out.data(), outFrames), outFrames);
    return out;
}

// Rising zero crossings of the left channel per second over [from, to).
double Frequency(const std::vector<float>& v, int32_t from, int32_t to)
{
    int crossings = 0;
    for (int32_t i = from + 1; i < to; ++i)
        crossings += v[2 * (i - 1)] < 0 && v[2 * i] >= 0;
    return crossings * double(kRate) / (to - from);
}

// The last frame still sounding, plus one.
int32_t SoundingLength(const std::vector<float>& v)
{
    for (auto i = static_cast<int32_t>(v.size() / 2); i > 0; --i)
        if (std::fabs(v[2 * (i - 1)]) > 0.05f)
            return i;
    return 0;
}

// The smallest RMS of the left channel over 10 ms windows in [from, to):
// a gap or a cancelled crossfade shows as a dip.
double SmallestRms(const std::vector<float>& v, int32_t from, int32_t to)
{
    double smallest = 1e9;
    for (int32_t w = from; w + 441 <= to; w += 441) {
        double sum = 0;
        for (int32_t i = w; i < w + 441; ++i)
            sum += double(v[2 * i]) * v[2 * i];
        smallest = std::min(smallest, std::sqrt(sum / 441));
    }
    return smallest;
}

TEST(TimeStretchTest, NeutralFactorsPassTheInputThroughUnchanged)
{
    const auto in = Sine(440, 10000);
    EXPECT_EQ(Stretch(in, 1.0, 1.0, 777, 10000), in);
}

// Tempo changes the length and keeps the pitch; pitch changes the pitch and
// keeps the length; the sound stays steady throughout.
TEST(TimeStretchTest, TempoAndPitchGiveTheirLengthAndFrequency)
{
    struct Case {
        double tempo, pitch;
    };
    const int32_t frames = 2 * kRate;
    const auto in = Sine(440, frames);
    for (const Case c : {Case{2.0, 1.0},
                         {0.5, 1.0},
                         {1.25, 1.0},
                         {1.0, 2.0},
                         {1.0, std::exp2(-7 / 12.0)},
                         {0.8, 1.5},
                         {1.5, 1.0 / 1.5}}) {
        SCOPED_TRACE(testing::Message() << "tempo " << c.tempo << " pitch " << c.pitch);
        const auto expected = static_cast<int32_t>(frames / c.tempo);
        const auto out = Stretch(in, c.tempo, c.pitch, 1024, expected + kRate / 2);
        EXPECT_NEAR(SoundingLength(out), expected, kRate * 0.08);
        EXPECT_NEAR(Frequency(out, expected / 4, expected * 3 / 4), 440 * c.pitch, 440 * c.pitch * 0.02);
        EXPECT_GT(SmallestRms(out, kRate / 10, expected - kRate / 10), 0.5 / std::sqrt(2.0) * 0.8);
    }
}

// Playback pulls the stream in blocks of any size: the result is the same
// as the whole input at once.
TEST(TimeStretchTest, TheOutputDoesNotDependOnTheBlocksWritten)
{
    const auto in = Sine(300, kRate);
    for (double tempo : {0.7, 1.6})
        EXPECT_EQ(Stretch(in, tempo, 1.2, 313, kRate), Stretch(in, tempo, 1.2, kRate, kRate)) << tempo;
}

TEST(TimeStretchTest, TheInputNeededAlwaysBringsOutput)
{
    CTimeStretch stretch(1, kRate);
    stretch.SetFactors(3.0, 0.5);
    const std::vector<float> silence(1 << 16, 0.0f);
    int pulls = 0;
    while (stretch.Available() < 5000 && pulls < 1000) {
        const int32_t need = stretch.InputNeeded(5000 - stretch.Available());
        ASSERT_GT(need, 0);
        stretch.Write(silence.data(), std::min<int32_t>(need, 1 << 16));
        ++pulls;
    }
    EXPECT_GE(stretch.Available(), 5000);
    EXPECT_LT(pulls, 100);
}

} // namespace
