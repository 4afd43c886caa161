// The gater's 16-bit pass on a stereo sound: the default settings give the
// input back but for the fades at its two ends, levels scale their steps,
// slices move material, and the random levels stay in their range.
#include "MemorySample.h"

#include "TestSupport.h"

#include "audio/GaterSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int64_t kRunFrames = 32000;

struct GaterRun {
    std::vector<int16_t> source, target;
    explicit GaterRun(const GaterSettings& settings) : source(kRunFrames * 2), target(kRunFrames * 2, 0)
    {
        for (size_t i = 0; i < source.size(); ++i) // the right channel differs from the left
            source[i] = int16_t(10000.0 * std::sin(0.01 * double(i / 2) * (i % 2 ? 1.3 : 1.0)) + 5000);
        for (int channel = 0; channel < 2; ++channel)
            GaterPass16(settings, source.data(), target.data(), kRunFrames, 2, channel, 44100);
    }
};

GaterSettings Defaults()
{
    GaterSettings settings;
    ResetGaterSettings(settings);
    return settings;
}

TEST(GaterStepsTest, DefaultsGiveTheInputButFadeInAndOutAtTheEnds)
{
    const GaterRun run(Defaults());
    for (int64_t f = 50; f < kRunFrames - 100; ++f)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(run.target[f * 2 + c], run.source[f * 2 + c]) << "frame " << f << " channel " << c;
    // The fade-in's first 100 positions are 50 frames of each channel.
    EXPECT_EQ(run.target[0], 0);
    EXPECT_NEAR(run.target[50], run.source[50] * 0.5, 1.0);
    EXPECT_NEAR(run.target[(kRunFrames - 50) * 2], run.source[(kRunFrames - 50) * 2] * 0.5, 1.0);
    EXPECT_NEAR(run.target[(kRunFrames - 1) * 2 + 1], run.source[(kRunFrames - 1) * 2 + 1] * 0.01, 1.0);
}

TEST(GaterStepsTest, AColumnLevelScalesItsStepsAndGlidesIntoTheNext)
{
    GaterSettings settings = Defaults();
    SetGaterFader(settings, 3, 50);
    const GaterRun run(settings);
    const int64_t step = kRunFrames / 16;
    for (int64_t f = 3 * step + 10; f < 4 * step - 100; ++f)
        ASSERT_NEAR(run.target[f * 2], run.source[f * 2] * 0.5, 1.0) << f;
    // Step 2 ends gliding from 100 % to the 50 % of column 3.
    const int64_t glide = 3 * step - 10;
    EXPECT_NEAR(run.target[glide * 2], run.source[glide * 2] * (1.0 - 0.5 * 10 / 20.0), 1.0);
    // 32 steps: steps 16 to 31 take columns 0 to 15 again.
    settings.steps = 32;
    const GaterRun twice(settings);
    const int64_t half = kRunFrames / 32;
    EXPECT_NEAR(twice.target[(19 * half + 200) * 2], twice.source[(19 * half + 200) * 2] * 0.5, 1.0);
}

TEST(GaterStepsTest, SwappedSlicesMoveTheMaterialWithFadesAtTheSeams)
{
    GaterSettings settings = Defaults();
    settings.steps = 32;
    std::swap(settings.slice[4], settings.slice[5]);
    const GaterRun run(settings);
    const int64_t step = kRunFrames / 32;
    // Step 4 plays slice 5, step 20 plays slice 21.
    for (int64_t from : {4, 20})
        for (int64_t f = 100; f < step - 100; f += 37)
            EXPECT_EQ(run.target[(from * step + f) * 2], run.source[((from + 1) * step + f) * 2]) << from << " " << f;
    // Slice 5 after slice 3 starts faded in; step 3 keeps playing slice 3 unfaded until its last 100 frames.
    EXPECT_EQ(run.target[4 * step * 2], 0);
    EXPECT_EQ(run.target[(4 * step - 150) * 2], run.source[(4 * step - 150) * 2]);
    EXPECT_NEAR(run.target[(4 * step - 50) * 2], run.source[(4 * step - 50) * 2] * 0.5, 1.0);
}

TEST(GaterStepsTest, RandomLevelsStayInRangeAndRepeatWithTheSeed)
{
    GaterSettings first = Defaults(), second = Defaults();
    SetGaterRandomSeed(1234);
    int32_t highest = 0;
    for (int round = 0; round < 200; ++round) {
        RandomGaterLevels(first);
        for (int k = 0; k < kGaterColumns; ++k) {
            ASSERT_GE(first.level[k], 0);
            ASSERT_LE(first.level[k], 200);
            highest = std::max(highest, first.level[k]);
        }
    }
    EXPECT_GT(highest, 190); // the whole range is drawn, not only its lower part
    // Spread over the range, not piled at its limits.
    int inside = 0;
    for (int k = 0; k < kGaterColumns; ++k)
        inside += first.fader[k] > 0 && first.fader[k] < 200;
    EXPECT_GE(inside, 12);
    SetGaterRandomSeed(99);
    RandomGaterLevels(first);
    RandomGaterSlices(first);
    SetGaterRandomSeed(99);
    RandomGaterLevels(second);
    RandomGaterSlices(second);
    for (int k = 0; k < kGaterColumns; ++k) {
        EXPECT_EQ(first.fader[k], second.fader[k]);
        EXPECT_EQ(first.slice[k], second.slice[k]);
        EXPECT_LT(first.slice[k], 16);
    }
}

TEST(GaterStepsTest, StepsKeepToTheirChannelAndFindThePosition)
{
    GaterSettings settings = Defaults();
    GaterSteps steps;
    // 1000 values in 16 steps: 62.5 each.
    ComputeGaterSteps(steps, settings, 2000, 3000, 2, true);
    EXPECT_EQ(steps.start[1], 2062);
    EXPECT_EQ(steps.end[1], 2124);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(steps.start[i] % 2 == 0 && steps.end[i] % 2 == 0) << i;
    ComputeGaterSteps(steps, settings, 2000, 3000, 2, false);
    EXPECT_EQ(steps.start[1], 2063);
    EXPECT_EQ(steps.end[1], 2125);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(steps.start[i] % 2 == 1 && steps.end[i] % 2 == 1) << i;
    FindGaterStep(steps, settings, 2451);
    EXPECT_EQ(steps.current, 7);
}

TEST(GaterStepsTest, FilterFadersGiveCentreBandwidthAndLevel)
{
    GaterSettings settings = Defaults();
    settings.filterMode = true;
    SetGaterFader(settings, 0, 0);
    SetGaterFader(settings, 1, 200);
    EXPECT_EQ(settings.frequency[0], 398);
    EXPECT_EQ(settings.bandwidth[0], 199);
    EXPECT_EQ(settings.level[0], 20);
    EXPECT_EQ(settings.frequency[1], 26192); // 26192.9, truncated
    EXPECT_EQ(settings.level[1], 40);
}

// On the sample's own data: a range in the middle, read from the unchanged
// copy; the frames around it stay as they were.
TEST(GaterStepsTest, ApplyingGatesTheRangeFromTheUnchangedCopy)
{
    std::vector<int16_t> values(2 * 20000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(12000.0 * std::sin(0.003 * double(i)));
    MemorySample sample(values, 2, 4096), copy(values, 2, 4096);
    GaterSettings settings = Defaults();
    SetGaterFader(settings, 0, 0);
    ASSERT_TRUE(ApplyGater16(&sample.info, &copy.info, 4000, 16000, settings, 44100));
    EXPECT_EQ(sample.data[3999 * 2], values[3999 * 2]);
    EXPECT_EQ(sample.data[16000 * 2 + 1], values[16000 * 2 + 1]);
    // Step 0 (750 frames) at level 0, step 1 as it was.
    EXPECT_EQ(sample.data[(4000 + 300) * 2], 0);
    EXPECT_EQ(sample.data[(4000 + 1100) * 2 + 1], values[(4000 + 1100) * 2 + 1]);
    EXPECT_EQ(copy.data, values);
}

// Noise through the filter mode, each column's fader further up: numpy
// finds each step's loudest frequency near its column's centre.
TEST(GaterStepsTest, FilterStepsPeakNearTheirColumnsCentre)
{
    constexpr int64_t kStep = 16384;
    GaterSettings settings = Defaults();
    settings.filterMode = true;
    for (int k = 0; k < kGaterColumns; ++k)
        SetGaterFader(settings, k, 10 + 11 * k);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-8000, 8000);
    std::vector<int16_t> source(kStep * kGaterColumns), target(source.size(), 0);
    for (int16_t& v : source)
        v = int16_t(noise(random));
    GaterPass16(settings, source.data(), target.data(), int64_t(source.size()), 1, 0, 44100);
    tev::test::TempDir dir;
    const std::string path = dir / "gated.raw";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(target.data()), std::streamsize(target.size() * 2));
    const tev::test::CommandResult peaks = tev::test::RunPythonScript("audio/gater_filter_peaks.py",
                                                                      {path, "44100", "16"});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.output;
    std::istringstream lines(peaks.output);
    int step = 0, count = 0;
    double frequency = 0;
    while (lines >> step >> frequency) {
        ++count;
        const double centre = settings.frequency[step];
        EXPECT_NEAR(frequency, centre, centre * 0.2) << "step " << step;
    }
    EXPECT_EQ(count, 16);
}

} // namespace
