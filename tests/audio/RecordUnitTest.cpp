// The record unit's kernels and states: block peaks (with -32768 counted as
// 32767), the rate conversion with its carried frames, a start refused
// without a preload, and the input monitor's levels from a virtual input.
#include "audio/RecordUnit.h"

#include "platform/media/AudioInput.h"

#include "platform/user/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(RecordUnitKernels, BlockPeaksTakeTheLargestMagnitudePerBlockOf128Frames)
{
    std::vector<int16_t> mono(300, 0);
    mono[5] = -32768;
    mono[130] = 1000;
    mono[131] = -2000;
    mono[299] = 7;
    int16_t peaks[3];
    int32_t level = 0;
    BlockPeaksMono16(mono.data(), 300, peaks, &level);
    EXPECT_EQ(peaks[0], 32767);
    EXPECT_EQ(peaks[1], 2000);
    EXPECT_EQ(peaks[2], 7); // the short last block
    EXPECT_EQ(level, 32767);

    std::vector<int16_t> stereo(2 * 200, 0);
    stereo[2 * 10] = -300;
    stereo[2 * 150 + 1] = 400;
    int16_t pairs[4];
    int32_t left = 0, right = 0;
    BlockPeaksStereo16(stereo.data(), 200, pairs, &left, &right);
    EXPECT_EQ(std::vector<int16_t>(pairs, pairs + 4), (std::vector<int16_t>{300, 0, 0, 400}));
    EXPECT_EQ(left, 300);
    EXPECT_EQ(right, 400);
}

TEST(RecordUnitKernels, ConvertingFrom48000To44100CarriesTheUnusedFrames)
{
    RecordUnit unit{};
    std::vector<int16_t> out(2 * 9000), in(2 * 9000);
    unit.resampleOut = out.data();
    unit.resampleIn = in.data();
    unit.carryCount = 1;
    std::vector<int16_t> buffer(2 * 8192);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<int16_t>(i);
    const double ratio = 48000.0 / 44100.0;
    const int32_t bytes = ResampleStereo16(&unit, buffer.data(), 8192 * 4, ratio);
    EXPECT_EQ(bytes / 4, 7526); // floor(8192 / 1.0884)
    EXPECT_GE(unit.carryCount, 1);
    EXPECT_LE(unit.carryCount, 3);
    // The carried frames are the last frames of this buffer.
    const int32_t first = 8192 - unit.carryCount;
    EXPECT_EQ(unit.carry[0], buffer[2 * first]);
}

TEST(RecordUnitStates, AStartWithoutPreloadIsRefusedAndTheMonitorMeasuresTheInput)
{
    CVirtualAudioInput input;
    std::vector<uint8_t> source(4 * 4096);
    for (int i = 0; i < 4096; ++i) {
        const int16_t frame[2] = {static_cast<int16_t>(i % 2 ? 1200 : -900), static_cast<int16_t>(-2500)};
        std::memcpy(&source[4 * i], frame, 4);
    }
    input.SetSource(source, true);
    UseVirtualAudioInput(&input);
    RecordUnit* unit = GetRecordUnit(0);
    ASSERT_EQ(OpenRecordUnit(unit, 44100, 16, 1, 2, 0, nullptr, 1024, 2, false), 1);
    EXPECT_EQ(StartAIU(unit), 0);
    ASSERT_EQ(PreloadRecordUnit(unit, RECORD_BUFFER_MONITOR), 1);
    GetRecordingState().monitor = true;
    ASSERT_EQ(StartAIU(unit), 1);
    for (int i = 0; i < 5; ++i) {
        input.Step(1024);
        // The device wakes the thread that opened it for its buffers.
        MSG woken{};
        ASSERT_TRUE(PeekMessage(&woken, nullptr, WIM_DATA, WIM_DATA, PM_REMOVE)) << i;
        EXPECT_EQ(woken.hwnd, nullptr);
        DispatchRecordBuffers(0);
    }
    EXPECT_EQ(unit->levelLeft, 1200);
    EXPECT_EQ(unit->levelRight, 2500);
    EXPECT_EQ(unit->outstanding, 2); // every buffer went back to the device
    StopRecordUnit(unit);
    input.Step(1024);
    CloseRecordUnit(unit);
    EXPECT_TRUE(AllRecordBuffersReturned());
    EXPECT_FALSE(input.IsOpen());
    GetRecordingState() = RecordingState{};
    UseVirtualAudioInput(nullptr);
}

} // namespace
