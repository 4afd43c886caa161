#include "tempo/OfflineStretch.h"

#include "TestSupport.h"
#include "WaveProject.h"
#include "model/Markers.h"
#include "tempo/BeatMarkers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

std::vector<int16_t> Tone(int32_t frames, double hz)
{
    std::vector<int16_t> v(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * hz * i / 44100));
    return v;
}

std::vector<int16_t> Values(SampleInfo* sample, int64_t count)
{
    VPointer* reader = CreateVPointerForSample(sample, 0, VP_READ, __FILE__, __LINE__);
    std::vector<int16_t> v;
    for (int64_t i = 0; i < count; ++i)
        v.push_back(static_cast<int16_t>(ReadSampleAsFloat(reader)));
    FreeVPointer(reader, __FILE__, __LINE__);
    return v;
}

// Rising zero crossings per second over the middle half.
double Frequency(const std::vector<int16_t>& v)
{
    const size_t from = v.size() / 4, to = 3 * v.size() / 4;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += v[i - 1] < 0 && v[i] >= 0;
    return crossings * 44100.0 / static_cast<double>(to - from);
}

// The loudest partial over the middle half, from numpy's spectrum with the
// peak interpolated.
double MeasuredFrequency(const std::vector<int16_t>& v)
{
    const tev::test::TempDir dir;
    const std::string path = dir / "tone.raw";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(2 * v.size()));
    const char* script = R"(
import sys, numpy as np
x = np.fromfile(sys.argv[1], dtype=np.int16).astype(float)
m = x[len(x) // 4: 3 * len(x) // 4]
s = np.log(np.abs(np.fft.rfft(m * np.hanning(len(m)))) + 1e-9)
k = int(np.argmax(s))
d = 0.5 * (s[k - 1] - s[k + 1]) / (s[k - 1] - 2 * s[k] + s[k + 1])
print((k + d) * 44100 / len(m))
)";
    std::istringstream out(tev::test::RunCommand({"/usr/bin/python3", "-c", script, path}).output);
    double frequency = 0;
    out >> frequency;
    return frequency;
}

} // namespace

// Every stretch type gives the asked length and keeps a tone's pitch; the
// types whose own modes are not built run as grain splicing.
TEST(OfflineStretch, EveryTypeGivesTheLengthAndKeepsThePitch)
{
    constexpr int32_t kFrames = 3 * 44100;
    for (int32_t type = 1; type <= 6; ++type)
        for (double factor : {0.8, 1.5}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " factor " << factor);
            WaveProject source(Tone(kFrames, 440));
            WaveProject target(std::vector<int16_t>(10, 0));
            source.project.pi_Periods = target.project.pi_Periods = 44100;
            source.project.pi_ChangeCount = 6;
            StretchFrontEnd front;
            SetStretchParameters(front, &source.project, factor, static_cast<StretchType>(type));
            ASSERT_EQ(RunStretch(front, &source.project, &target.project, static_cast<StretchType>(type)), 1);
            const auto length = static_cast<int64_t>(std::llround(kFrames * factor));
            ASSERT_EQ(target.project.pi_Size, length);
            EXPECT_EQ(target.project.pi_ChangeCount, 7);
            EXPECT_NEAR(MeasuredFrequency(Values(target.sample, length)), 440, 440 * 0.001);
        }
}

// The beat stretch slices at the target's beat markers; markers further
// apart than 100000 frames are not usable, and nothing is written.
TEST(OfflineStretch, TheBeatStretchNeedsMarkersAtMost100000FramesApart)
{
    constexpr int32_t kFrames = 4 * 44100;
    for (int32_t spacing : {22050, 120000}) {
        SCOPED_TRACE(spacing);
        WaveProject source(Tone(kFrames, 440));
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        NewList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
        for (int32_t at = spacing; at < kFrames; at += spacing)
            ASSERT_TRUE(AddProjectBeatMarker(&target.project, at, kBeatsInMarkerList));
        StretchFrontEnd front;
        SetStretchParameters(front, &source.project, 1.25, StretchType::kBeatSlices);
        const int32_t done = RunBeatStretch(front, &source.project, &target.project);
        EXPECT_EQ(done, spacing == 22050 ? 1 : 0);
        EXPECT_EQ(target.project.pi_Size, spacing == 22050 ? std::llround(kFrames * 1.25) : 10);
        FreeCursorList(&target.project.pi_CursorList, &target.project.pi_CursorCount);
    }
}

// The target takes the source's length times the factor and keeps its pitch.
TEST(OfflineStretch, AToneTakesTheLengthOfTheFactorAndKeepsItsPitch)
{
    constexpr int32_t kFrames = 3 * 44100;
    for (double factor : {0.5, 0.8, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        WaveProject source(Tone(kFrames, 440));
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        ASSERT_TRUE(StretchWaveProject(&source.project, &target.project, factor));
        const auto length = static_cast<int64_t>(std::llround(kFrames * factor));
        EXPECT_EQ(target.project.pi_Size, length);
        EXPECT_EQ(target.sample->si_Size, length);
        const std::vector<int16_t> out = Values(target.sample, length);
        EXPECT_NEAR(Frequency(out), 440, 440 * 0.01);
        int16_t peak = 0;
        for (size_t i = out.size() / 4; i < 3 * out.size() / 4; ++i)
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(out[i])));
        EXPECT_NEAR(peak, 12000, 12000 * 0.05);
    }
}

// Clicks land near their positions times the factor: grain splicing moves
// a click by up to a grain's hop (about 25 ms at these factors).
TEST(OfflineStretch, ClicksLandAtTheirStretchedPositions)
{
    constexpr int32_t kFrames = 4 * 44100, kSpacing = 22050;
    std::vector<int16_t> clicks(static_cast<size_t>(kFrames), 0);
    for (int32_t c = kSpacing; c < kFrames; c += kSpacing)
        for (int32_t i = 0; i < 600; ++i)
            clicks[static_cast<size_t>(c + i)] = static_cast<int16_t>(
                20000 * std::exp(-i / 150.0) * std::sin(2 * std::numbers::pi * 1000 * i / 44100));
    for (double factor : {0.5, 1.5, 2.0}) {
        SCOPED_TRACE(factor);
        WaveProject source(clicks);
        WaveProject target(std::vector<int16_t>(10, 0));
        source.project.pi_Periods = target.project.pi_Periods = 44100;
        ASSERT_TRUE(StretchWaveProject(&source.project, &target.project, factor));
        const std::vector<int16_t> out = Values(target.sample, target.project.pi_Size);
        // The first loud frame after each quiet stretch.
        std::vector<int64_t> found;
        int64_t quietSince = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (std::abs(out[i]) < 2000)
                continue;
            if (static_cast<int64_t>(i) - quietSince > 3000)
                found.push_back(static_cast<int64_t>(i));
            quietSince = static_cast<int64_t>(i);
        }
        ASSERT_EQ(found.size(), static_cast<size_t>(kFrames / kSpacing - 1));
        for (size_t k = 0; k < found.size(); ++k)
            EXPECT_NEAR(static_cast<double>(found[k]), (k + 1) * kSpacing * factor, 1100) << k;
    }
}
