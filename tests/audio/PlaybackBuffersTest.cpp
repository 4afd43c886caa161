// Device buffers forwards and backwards: loops shorter than a buffer, play
// once, backward play across the range start, the one-shot start, and the
// direct copy of wave projects with its play ranges.
#include "audio/DeviceBuffer.h"
#include "audio/MixHooks.h"
#include "tests/support/MixServices.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "listeners/ViewServices.h"
#include "listeners/MusicServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives each frame its own value, so a played value tells which frame it came from. Frame 0 is
// -15000 and frame 3999, the highest used here, is 24990, which still fits 16 bits.
int16_t LeftValue(int32_t frame) { return static_cast<int16_t>(frame * 10 - 15000); }

// A project of one stereo 16-bit memory sample of `frames` frames: as a
// wave project the sample is its track, as an arrangement one object
// covers [0, frames) of a stereo track.
struct OneSampleProject {
    // The project's lists link members of this struct, and the block points into data, so an
    // instance must not be copied or moved.
    ProjektInfo project{};
    SampleInfo sample{};
    SampleInfo track{};
    PlayListEntry object{};
    BlockEntry block{};
    std::vector<int16_t> data;

    OneSampleProject(int32_t kind, int32_t frames)
    {
        data.resize(static_cast<size_t>(2 * frames));
        for (int32_t i = 0; i < frames; ++i) {
            data[static_cast<size_t>(2 * i)] = LeftValue(i);
            // The right channel mirrors the left, which exposes swapped channels.
            data[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(-LeftValue(i));
        }
        NewList(&sample.si_Blocks, &sample.si_BlockCount);
        sample.si_Channels = 2;
        sample.si_BytesPerSample = 2;
        sample.si_Bits = 16;
        sample.si_MediaFlags = MF_MEMORY;
        block.be_Data = data.data();
        // The block's end counts single values, two per frame.
        block.be_EndSample = 2 * frames;
        AddTailNode(&sample.si_Blocks, &block, &sample.si_BlockCount, 0);
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        project.pi_Kind = kind;
        project.pi_Size = frames;
        project.pi_Periods = 44100;
        if (kind == PROJEKT_KIND_WAVE) {
            AddTailNode(&project.pi_SampleInfoList, &sample, &project.pi_SampleInfoCount, 0);
        } else {
            NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
            track.si_Channels = 2;
            track.si_Flags = 0x3000;
            AddTailNode(&project.pi_SampleInfoList, &track, &project.pi_SampleInfoCount, 0);
            // In an arrangement the project lists the track, and the sample is reached through the
            // object.
            object.ple_SI = &sample;
            object.ple_EndZeit = frames;
            object.ple_Volume = 65535;
            AddTailNode(&track.si_PlayListEntryList, &object, &track.si_PlayListEntryCount, 0);
            ResetProjectMixSettings(&project);
            MixSettings* s = GetMixSettingsOf(&project, 0);
            // With a master volume of 1 the mix equals the sample value divided by 32768, which
            // the arrangement tests rely on.
            s->masterVolume[0] = s->masterVolume[1] = 1.0f;
        }
    }
    // Runs before the members are destroyed, while the project is still intact.
    ~OneSampleProject() { ReleaseProjectMixing(&project); }
};

class PlaybackBuffers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMixServices();
        GetAudioEngineServices().RequestPlayStop = [] { ++stopRequests; };
        stopRequests = 0;
        BuildDitherTable(1, 0.0);
        g_PlaySpeed = 1.0;
        // The speed and the one-shot start are globals shared by the tests, and -1 means that no
        // one-shot start is set.
        g_OneShotStart = -1;
    }
    void TearDown() override
    {
        // This also runs after the test of the reverse functions, which opens no unit, so it has
        // to cope with a zeroed one.
        FreePlayUnitBuffers(&unit);
        ClearMixServices();
        g_PlaySpeed = 1.0;
    }

    // A wave-project unit: the work buffer of the one track is the mix.
    void OpenWaveUnit(ProjektInfo* project, int32_t frames)
    {
        ASSERT_TRUE(AllocatePlayUnitBuffers(&unit, frames, 2, 2));
        // The vector gets its size before its address is taken, since growing it later would leave
        // the pointer stale.
        work.assign(static_cast<size_t>(2 * frames), 0);
        workPointers[0] = work.data();
        unit.pu_WorkBuffers = workPointers;
        unit.pu_Project = project;
        unit.pu_EndTrack = 1;
    }
    const int16_t* Device() const { return static_cast<const int16_t*>(unit.pu_Buffers[unit.pu_CurrentBuffer]); }

    void OpenArrangementUnit(ProjektInfo* project, int32_t frames)
    {
        ASSERT_TRUE(AllocatePlayUnitBuffers(&unit, frames, 2, 2));
        unit.pu_Project = project;
        unit.pu_IsMainUnit = true;
        unit.pu_EndTrack = 1;
    }
    float MixLeft(int32_t frame) const { return unit.pu_MixBuffer[2 * frame]; }

    PlayUnit unit{};
    std::vector<int16_t> work;
    int16_t* workPointers[1]{};
    static int stopRequests;
};
int PlaybackBuffers::stopRequests = 0;

TEST_F(PlaybackBuffers, WaveProjectLoopShorterThanTheBufferRepeats)
{
    OneSampleProject p(PROJEKT_KIND_WAVE, 4000);
    p.project.RangeInfo.ri_Left = 1000;
    p.project.RangeInfo.ri_Right = 1100;
    OpenWaveUnit(&p.project, 1764);
    static std::vector<int32_t> locates;
    locates.clear();
    GetMusicServices().MidiLocate = [](int32_t leaving) { locates.push_back(leaving); };
    // Position 3000 lies outside the range 1000 to 1100, so the range update moves it to the
    // start.
    unit.pu_Position = 3000;
    ASSERT_TRUE(UpdateUnitRange(&unit));
    EXPECT_EQ(unit.pu_Position, 1000);
    ASSERT_EQ(ProduceBuffer(&unit, true, -1), 1);
    for (int32_t i = 0; i < 1764; ++i) {
        ASSERT_EQ(Device()[2 * i], LeftValue(1000 + i % 100)) << i;
        ASSERT_EQ(Device()[2 * i + 1], -LeftValue(1000 + i % 100)) << i;
    }
    // After the first pass of 100 frames 1664 remain, that is 16 loops and 64 frames, so the
    // position ends at 1064. The loop wraps 17 times in this buffer, yet the range end is reported
    // once.
    EXPECT_EQ(unit.pu_Position, 1000 + 1664 % 100);
    // The MIDI engine hears where playback leaves: the old position at the
    // relocation into the range, then the range end at the wrap.
    EXPECT_EQ(locates, (std::vector<int32_t>{3000, 1100}));
}

TEST_F(PlaybackBuffers, WaveProjectPlayOnceAndBackwards)
{
    OneSampleProject p(PROJEKT_KIND_WAVE, 4000);
    p.project.RangeInfo.ri_Left = 0;
    p.project.RangeInfo.ri_Right = 1300;
    p.project.pi_PlayMode = 0x8;
    OpenWaveUnit(&p.project, 1764);
    ASSERT_TRUE(UpdateUnitRange(&unit));
    // From 1000 to the range end at 1300 there are 300 frames to play; the remaining 1464 of the
    // buffer must be silent.
    unit.pu_Position = 1000;
    ASSERT_EQ(ProduceBuffer(&unit, true, -1), 1);
    EXPECT_EQ(Device()[2 * 299], LeftValue(1299));
    for (int32_t i = 300; i < 1764; ++i)
        ASSERT_EQ(Device()[2 * i], 0) << i;
    EXPECT_EQ(stopRequests, 1);

    // Backwards from 50 frames after the range start: those 50 in reverse,
    // then on from the range end.
    p.project.pi_PlayMode = 0x10;
    p.project.RangeInfo.ri_Left = 1000;
    p.project.RangeInfo.ri_Right = 1400;
    ASSERT_TRUE(UpdateUnitRange(&unit));
    // Played backwards, the position is one past the next frame: 1050 starts with frame 1049.
    unit.pu_Position = 1050;
    ASSERT_EQ(ProduceBuffer(&unit, true, -1), 1);
    EXPECT_EQ(Device()[0], LeftValue(1049));
    EXPECT_EQ(Device()[2 * 49], LeftValue(1000));
    EXPECT_EQ(Device()[2 * 50], LeftValue(1399));
    EXPECT_EQ(Device()[2 * 449], LeftValue(1000));
    EXPECT_EQ(Device()[2 * 450], LeftValue(1399)); // the loop goes round again
    // After the first 50 frames 1714 remain. Four loops of 400 take 1600 of them, and the last 114
    // lead from 1400 down to 1286.
    EXPECT_EQ(unit.pu_Position, 1400 - (1714 - 4 * 400));
}

TEST_F(PlaybackBuffers, AWaveProjectsPlayedBufferPassesThePreviewHook)
{
    OneSampleProject p(PROJEKT_KIND_WAVE, 4000);
    p.project.RangeInfo.ri_Left = 0;
    p.project.RangeInfo.ri_Right = 4000;
    OpenWaveUnit(&p.project, 1764);
    ASSERT_TRUE(UpdateUnitRange(&unit));
    static ProjektInfo* s_heard;
    static int32_t s_frames;
    GetEditingServices().PreviewOfflineBuffer = [](ProjektInfo* project, int16_t* values, int32_t frames,
                                                   int channels) {
        s_heard = project;
        s_frames = frames;
        // Negates the left channel in place and leaves the right one, so the test can tell whether
        // the hook's changes reach the device buffer.
        for (int32_t i = 0; i < frames * channels; i += channels)
            values[i] = static_cast<int16_t>(-values[i]);
    };
    unit.pu_Position = 100;
    // The result is kept so that the hook can be removed before the first ASSERT, which would
    // leave the test on failure.
    const int produced = ProduceBuffer(&unit, true, -1);
    GetEditingServices().PreviewOfflineBuffer = nullptr;
    ASSERT_EQ(produced, 1);
    EXPECT_EQ(s_heard, &p.project);
    EXPECT_EQ(s_frames, 1764);
    // Frame 100 holds -14000 on the left, so the device gets 14000, while the project's own data
    // keeps -14000.
    EXPECT_EQ(Device()[0], -LeftValue(100));
    EXPECT_EQ(Device()[1], -LeftValue(100)); // the right channel as it was
    EXPECT_EQ(p.data[200], LeftValue(100));  // the project stays
}

TEST_F(PlaybackBuffers, RangeModes)
{
    ProjektInfo project{};
    project.pi_Size = 100000;
    project.pi_Periods = 44100;
    g_AroundCursorMs = 1000;
    GetViewServices().GetPlayCursorPos = [](ProjektInfo*) { return 1000; };
    int32_t start = -1, end = -1;
    // Mode 4 takes the time around the cursor: 1000 ms are 44100 frames on each side of 1000. The
    // start of -43100 is held at 0 and the end is 45100.
    ComputeRangeForMode(&project, 500, 200, 4, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 45100);
    // Mode 0 puts the two marks in order, although they are passed with the larger first.
    ComputeRangeForMode(&project, 500, 200, 0, &start, &end);
    EXPECT_EQ(start, 200);
    EXPECT_EQ(end, 500);
    // With these bits the range runs from 500 to the project end, taken from pi_Size.
    ComputeRangeForMode(&project, 500, 200, 0x40 | 0x10, &start, &end);
    EXPECT_EQ(start, 500);
    EXPECT_EQ(end, 100000);
    // This global is not covered by TearDown, so the test restores it.
    g_AroundCursorMs = 0;

    // An empty range at the project end plays the whole project forwards.
    OneSampleProject p(PROJEKT_KIND_WAVE, 1000);
    p.project.RangeInfo.ri_Left = p.project.RangeInfo.ri_Right = 1000;
    OpenWaveUnit(&p.project, 64);
    ASSERT_TRUE(UpdateUnitRange(&unit));
    EXPECT_EQ(unit.pu_RangeStart, 0);
    EXPECT_EQ(unit.pu_RangeEnd, 1000);
}

TEST_F(PlaybackBuffers, ArrangementLoopShorterThanTheBufferIsMixedOnceAndRepeated)
{
    OneSampleProject p(PROJEKT_KIND_VIP, 1000);
    p.project.RangeInfo.ri_Left = 100;
    p.project.RangeInfo.ri_Right = 150;
    OpenArrangementUnit(&p.project, 256);
    unit.pu_Position = 100;
    unit.pu_RangeStart = 100; // kept by the buffer production's range update
    unit.pu_RangeEnd = 150;
    static std::vector<int32_t> locates;
    locates.clear();
    GetMusicServices().MidiLocate = [](int32_t leaving) { locates.push_back(leaving); };
    ASSERT_EQ(PrepareNextDeviceBuffer(&unit, 0), 1);
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ(MixLeft(i), LeftValue(100 + i % 50) / 32768.0f) << i;
    // After the first pass 206 frames remain, four loops of 50 and 6 more, so the position is 106.
    EXPECT_EQ(unit.pu_Position, 100 + (256 - 50) % 50);
    // The wrap tells the MIDI engine it leaves the range end; it syncs from the range start.
    EXPECT_EQ(locates, std::vector<int32_t>{150});
    EXPECT_EQ(g_MidiSyncPosition, 100);
}

TEST_F(PlaybackBuffers, ArrangementPlayOnceEndsAndStaysSilent)
{
    OneSampleProject p(PROJEKT_KIND_VIP, 1000);
    p.project.RangeInfo.ri_Left = 0;
    p.project.RangeInfo.ri_Right = 300;
    OpenArrangementUnit(&p.project, 256);
    unit.pu_PlayFlags = 0x8;
    ASSERT_EQ(PrepareNextDeviceBuffer(&unit, 0), 1);
    // The first buffer covers frames 0 to 255 and does not reach the end at 300.
    EXPECT_EQ(unit.pu_EndState, 0);
    ASSERT_EQ(PrepareNextDeviceBuffer(&unit, 0), 1);
    EXPECT_EQ(unit.pu_EndState, 1);
    // The second buffer has 44 frames left, 256 to 299, so index 43 is the last that sounds.
    EXPECT_FLOAT_EQ(MixLeft(43), LeftValue(299) / 32768.0f);
    for (int32_t i = 44; i < 256; ++i)
        ASSERT_EQ(MixLeft(i), 0.0f) << i;
    // 16-bit device values of the same buffer.
    const auto* device = static_cast<const int16_t*>(unit.pu_Buffers[unit.pu_CurrentBuffer]);
    EXPECT_EQ(device[2 * 43], LeftValue(299));
}

TEST_F(PlaybackBuffers, ArrangementBackwardsAcrossTheRangeStart)
{
    OneSampleProject p(PROJEKT_KIND_VIP, 1000);
    p.project.RangeInfo.ri_Left = 0;
    p.project.RangeInfo.ri_Right = 1000;
    OpenArrangementUnit(&p.project, 256);
    // The negative speed alone asks for backward play; the test sets no play mode.
    g_PlaySpeed = -1.0;
    g_OneShotStart = 5000; // outside the range: ignored, and reset
    unit.pu_Position = 50;
    ASSERT_EQ(PrepareNextDeviceBuffer(&unit, 0), 1);
    EXPECT_EQ(g_OneShotStart, -1);
    EXPECT_FLOAT_EQ(MixLeft(0), LeftValue(49) / 32768.0f);
    EXPECT_FLOAT_EQ(MixLeft(49), LeftValue(0) / 32768.0f);
    EXPECT_FLOAT_EQ(MixLeft(50), LeftValue(999) / 32768.0f);
    // Indexes 0 to 49 play frames 49 down to 0, then play goes on from the range end. Index 255 is
    // 205 frames below 999, which is 794.
    EXPECT_FLOAT_EQ(MixLeft(255), LeftValue(794) / 32768.0f);
    EXPECT_EQ(unit.pu_Position, 794);
    // The backward bit was not set by the test, so producing the buffer has put it into the
    // project's play mode.
    EXPECT_TRUE(p.project.pi_PlayMode & 0x10);
}

TEST_F(PlaybackBuffers, ReverseFramesFamily)
{
    int16_t stereo[6] = {1, 2, 3, 4, 5, 6};
    // Frames trade places while the channels within a frame keep their order: the result is 5, 6,
    // 3, 4, 1, 2.
    ReverseFrames16Stereo(stereo, 6);
    EXPECT_EQ(stereo[0], 5);
    EXPECT_EQ(stereo[1], 6);
    EXPECT_EQ(stereo[4], 1);
    uint8_t s24[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The 12 bytes are two stereo frames of 6 bytes each, and these swap as whole blocks.
    ReverseFrames24Stereo(s24, 6);
    EXPECT_EQ(s24[0], 7);
    EXPECT_EQ(s24[6], 1);
}

} // namespace
