#include "restoration/OldBlockFunctions.h"

#include "tests/support/MemorySample.h"

#include "audio/RunFlag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// A 16-bit sample of `frames` frames whose value i is i + 1 (so a read
// zero is a frame not read), in blocks of 64 values.
// Held by pointer: the sample's block list points into its record.
std::unique_ptr<MemorySample> Ramp(int channels, int frames)
{
    std::vector<int16_t> values(size_t(channels) * frames);
    std::iota(values.begin(), values.end(), int16_t(1));
    auto s = std::make_unique<MemorySample>(values, channels, 64);
    s->info.si_MaxValue = 32767;
    s->info.si_MinValue = -32768;
    return s;
}

OldBlockArgs ReadArgs(MemorySample& s, int64_t position, int32_t end, int64_t limit = 1 << 20)
{
    OldBlockArgs a;
    a.sample = &s.info;
    a.position = position;
    a.end = end;
    a.readLimit = limit;
    return a;
}

} // namespace

TEST(OldBlockFunctions, ReadingBeforeTheSampleStartsWithZeroFrames)
{
    auto s = Ramp(2, 200);
    std::vector<float> frames(200, -1);
    ProcessSampleBlockOld(frames.data(), ReadArgs(*s, -10, 100));
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(frames[2 * r], 0) << r;
    EXPECT_EQ(frames[20], 1);
    EXPECT_EQ(frames[21], 2);
    EXPECT_EQ(frames[199], 180); // frame 99 is sample frame 89
}

TEST(OldBlockFunctions, FramesAtTheReadLimitStayZero)
{
    auto s = Ramp(2, 200);
    std::vector<float> frames(200, -1);
    ProcessSampleBlockOld(frames.data(), ReadArgs(*s, 20, 100, 50));
    EXPECT_EQ(frames[0], 41); // position 20 of a stereo sample is value 40
    EXPECT_EQ(frames[59], 100);
    EXPECT_EQ(frames[60], 0);
    EXPECT_EQ(frames[199], 0);
    // From the limit on nothing is read at all.
    frames.assign(200, -1);
    ProcessSampleBlockOld(frames.data(), ReadArgs(*s, 50, 100, 50));
    EXPECT_EQ(frames[0], 0);
}

TEST(OldBlockFunctions, AMonoSampleWithTheMonoFlagGivesOneValuePerFrame)
{
    auto s = Ramp(1, 100);
    OldBlockArgs a = ReadArgs(*s, 0, 10);
    EXPECT_EQ(ProcessSampleBlockOld(nullptr, a), 80);
    a.mono = 1;
    EXPECT_EQ(ProcessSampleBlockOld(nullptr, a), 40);
    std::vector<float> frames(10, -1);
    ProcessSampleBlockOld(frames.data(), a);
    EXPECT_EQ(frames[9], 10);
    // Without the flag a mono pair needs its second sample.
    a.mono = 0;
    frames.assign(20, -1);
    ProcessSampleBlockOld(frames.data(), a);
    EXPECT_EQ(frames[0], 0);
    auto right = Ramp(1, 100);
    a.secondSample = &right->info;
    ProcessSampleBlockOld(frames.data(), a);
    EXPECT_EQ(frames[18], 10);
    EXPECT_EQ(frames[19], 10);
}

TEST(OldBlockFunctions, ReadingABufferScalesFloatsToShortUnits)
{
    const float floats[4] = {0.5f, -0.25f, 1.0f, 0.0f};
    const int16_t shorts[4] = {100, -200, 300, -400};
    std::vector<float> frames(4);
    OldBlockArgs a;
    a.mode = 1;
    a.end = 2;
    a.buffer = const_cast<float*>(floats);
    a.floatBuffer = 1;
    ProcessSampleBlockOld(frames.data(), a);
    EXPECT_EQ(frames, (std::vector<float>{16384, -8192, 32768, 0}));
    a.buffer = const_cast<int16_t*>(shorts);
    a.floatBuffer = 0;
    ProcessSampleBlockOld(frames.data(), a);
    EXPECT_EQ(frames, (std::vector<float>{100, -200, 300, -400}));
}

TEST(OldBlockFunctions, WritingABufferAppliesTheGainAndLimits)
{
    const float source[4] = {40000, -40000, 1000, -1000};
    int16_t shorts[4] = {};
    float floats[4] = {};
    OldBlockArgs a;
    a.mode = 1;
    a.end = 2;
    a.buffer = shorts;
    ProcessSampleBlockOldFloat(source, a);
    EXPECT_EQ(shorts[0], 32767);
    EXPECT_EQ(shorts[1], -32767);
    EXPECT_EQ(shorts[2], 1000);
    a.gainDb = 6;
    a.buffer = floats;
    a.floatBuffer = 1;
    ProcessSampleBlockOldFloat(source, a);
    EXPECT_NEAR(floats[2], 1000 * std::pow(10.0, 0.3) / 32768, 1e-6);
    EXPECT_NEAR(floats[3], -1000 * std::pow(10.0, 0.3) / 32768, 1e-6);
}

TEST(OldBlockFunctions, WritingForASampleIntoTheCallersBufferUsesItsScaleAndLimits)
{
    auto shorts = Ramp(2, 10);
    shorts->info.si_MaxValue = 30000;
    const float source[6] = {1000, -1001, 70000, -70000, 5, 5};
    int16_t out[6] = {1, 1, 1, 1, 1, 1};
    OldBlockArgs a;
    a.sample = &shorts->info;
    a.buffer = out;
    a.end = 2;
    a.divisor = 2;
    ProcessSampleBlockOldFloat(source, a);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -501); // -500.5 rounds away from zero
    EXPECT_EQ(out[2], 30000);
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 1); // frame 2 is past the end
    // A float sample's values are in 16-bit units with the scale flag, else in 2^-15.
    shorts->info.si_BytesPerSample = 4;
    const float floats[4] = {1000, 0.01f, 2, 70000};
    a.scale = 1;
    ProcessSampleBlockOldFloat(floats, a);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[3], 32767);
    a.scale = 0;
    ProcessSampleBlockOldFloat(floats, a);
    EXPECT_EQ(out[1], 328);
    // A mono sample with the mono flag takes one value per frame.
    auto mono = Ramp(1, 10);
    a.sample = &mono->info;
    a.mono = 1;
    a.scale = 0;
    a.divisor = 1;
    ProcessSampleBlockOldFloat(source, a);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -1001);
}

TEST(OldBlockFunctions, OnlyMonoOrStereoSamplesAreWritten)
{
    auto s = Ramp(2, 10);
    const float source[4] = {1000, 1000, 1000, 1000};
    OldBlockArgs a;
    a.sample = &s->info;
    a.end = 2;
    a.sampleLength = 10;
    ProcessSampleBlockOldFloat(source, a);
    EXPECT_EQ(s->data[0], 1000);
    s->info.si_Channels = 3;
    s->data[0] = 1;
    ProcessSampleBlockOldFloat(source, a);
    EXPECT_EQ(s->data[0], 1);
}

TEST(OldBlockFunctions, WritingAMonoPairPutsLeftAndRightIntoTheirSamples)
{
    auto left = Ramp(1, 100), right = Ramp(1, 100);
    std::vector<float> source(40);
    for (int r = 0; r < 20; ++r) {
        source[2 * r] = float(1000 + r);
        source[2 * r + 1] = float(-1000 - r);
    }
    OldBlockArgs a;
    a.sample = &left->info;
    a.secondSample = &right->info;
    a.position = 10;
    a.end = 20;
    a.sampleLength = 25;
    a.writeStart = 12;
    a.skipLimit = 0;
    ProcessSampleBlockOldFloat(source.data(), a);
    // Frames below the write start only move the pointers; from the sample
    // length on nothing is written.
    EXPECT_EQ(left->data[10], 11);
    EXPECT_EQ(left->data[11], 12);
    EXPECT_EQ(left->data[12], 1002);
    EXPECT_EQ(right->data[12], -1002);
    EXPECT_EQ(left->data[24], 1014);
    EXPECT_EQ(left->data[25], 26);
    // Unwritten frames at or below the skip limit leave the pointers where they are.
    a.skipLimit = 11;
    a.sampleLength = 100;
    ProcessSampleBlockOldFloat(source.data(), a);
    EXPECT_EQ(left->data[10], 1002);
    EXPECT_EQ(right->data[27], -1019);
}

TEST(OldBlockFunctions, ClearingTheRunFlagStopsTheLoop)
{
    auto s = Ramp(2, 200);
    std::vector<float> frames(200, -1);
    g_nRunFlag = 0;
    ProcessSampleBlockOld(frames.data(), ReadArgs(*s, 0, 100));
    g_nRunFlag = 1;
    EXPECT_EQ(frames[0], 0);
}
