// Playing an arrangement through the virtual device: what is heard equals
// the offline render byte for byte, stop is heard at once, locating while
// playing restarts at the new place, the play clock never runs backwards,
// and the ring-buffer output fills in quarters and stops after the written
// sound has played.
#include "ModelFixture.h"

#include "OneObjectArrangement.h"
#include "audio/DirectSoundOutput.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "platform/media/AudioOutput.h"
#include "listeners/ViewServices.h"
#include "listeners/MixerServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/TransportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ModelServices.h"
#include "audio/TvCaptureServices.h"
#include "audio/CaptureServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kFrames = 20000;
constexpr int32_t kBuffer = 1024;

int16_t Value(int32_t frame, int channel) { return static_cast<int16_t>((frame * 7 + channel * 1000) % 20000 - 10000); }

DWORD g_now = 1000;
std::vector<uint32_t> g_posted;

class PlaybackTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        BuildDitherTable(1, 0.0);
        g_now = 1000;
        g_posted.clear();
        SetPlaybackTimeSource([] { return g_now; });
        // What playback posts; the listener registry's own notice that a
        // play-state event was handled (0x493) goes to the same window.
        GetMainFrameServices().PostToMainFrame = [](uint32_t m, uintptr_t w, intptr_t) {
            if (m != 0x493)
                g_posted.push_back(m == 0x0111 ? static_cast<uint32_t>(w) : m);
        };
        UseVirtualAudioDevice(&device);
        SampleBase->sb_StudioBuffer = kBuffer;
        SampleBase->sb_PlayBufferNumber = 4;

        AddTailNode(&SampleBase->sb_PLProjektList, &project, &SampleBase->sb_PLProjektCount, 0);
    }
    void TearDown() override
    {
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        RemoveNode(&project, &SampleBase->sb_PLProjektCount, 0);
        UseVirtualAudioDevice(nullptr);
        SetPlaybackTimeSource(nullptr);
        GetViewServices().MoveViewCursors = nullptr;
        GetTransportServices().BroadcastPlayPosition = nullptr;
        GetViewServices().MovePlayCursorTo = nullptr;
        GetModelServices().GetPlayCursorMarker = nullptr;
        GetModelServices().RewindPlayCursor = nullptr;
        GetMainFrameServices().GetMainScreenMode = nullptr;
        GetTvCaptureServices().SetScreenSaver = nullptr;
        GetCaptureServices().StopAudioCd = nullptr;
        GetShellServices().IsEscapeHeld = nullptr;
        GetShellServices().IsProgramInForeground = nullptr;
        GetMainFrameServices().PostToMainFrame = nullptr;
        GetShellServices().DispatchPendingCommands = nullptr;
        GetVideoServices().DrawVideoAtPlayCursor = nullptr;
        GetMusicServices().MidiPrepare = nullptr;
        GetMusicServices().StartMidiClock = nullptr;
        GetMusicServices().MidiStop = nullptr;
        GetAudioEngineServices().StartOutputRecording = nullptr;
        GetAudioEngineServices().IsOutputRecording = nullptr;
        GetAudioEngineServices().WriteOutputRecording = nullptr;
        GetAudioEngineServices().FinishOutputRecording = nullptr;
        GetAudioEngineServices().KeepOutputRecording = nullptr;
        GetAudioEngineServices().ShowFreezeWarning = nullptr;
        GetRequesterServices().PlaybackProgressOpen = nullptr;
        GetRequesterServices().ProgressStep = nullptr;
        GetRequesterServices().PlaybackProgressClose = nullptr;
        ModelFixture::TearDown();
    }

    // The device buffers a unit without a device produces from `start` on.
    std::vector<uint8_t> RenderOffline(int32_t start, int buffers)
    {
        PlayUnit unit{};
        EXPECT_EQ(OpenPlayUnit(&unit, &project, -1), 1);
        EXPECT_EQ(PreloadPlayUnit(&unit, start), 1);
        std::vector<uint8_t> bytes;
        auto take = [&](int index) {
            const auto* b = static_cast<const uint8_t*>(unit.pu_Buffers[index]);
            bytes.insert(bytes.end(), b, b + unit.pu_BufferBytes);
        };
        for (int i = 0; i < unit.pu_BufferCount; ++i)
            take(i);
        while (static_cast<int>(bytes.size()) < buffers * unit.pu_BufferBytes) {
            EXPECT_TRUE(UpdateUnitRange(&unit));
            EXPECT_EQ(ProduceBuffer(&unit, true, 0), 1);
            take(unit.pu_CurrentBuffer);
        }
        CloseWaveOutUnit(&unit);
        StopPlayingProject(&project);
        bytes.resize(static_cast<size_t>(buffers) * kBuffer * 4);
        return bytes;
    }
    // Steps the device one buffer at a time and hands the finished ones back.
    void Play(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            device.Step(kBuffer);
            g_now += 23;
            DispatchWaveOutDoneMessages(0);
        }
    }

    static std::vector<int16_t> Values()
    {
        std::vector<int16_t> values(2 * kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            for (int c = 0; c < 2; ++c)
                values[static_cast<size_t>(2 * i + c)] = Value(i, c);
        return values;
    }

    CVirtualAudioDevice device;
    OneObjectArrangement arrangement{Values(), 44100};
    ProjektInfo& project = arrangement.project;
};

TEST_F(PlaybackTest, PlaybackEqualsTheOfflineRenderByteForByte)
{
    const std::vector<uint8_t> offline = RenderOffline(0, 12);
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    EXPECT_TRUE(IsPlaying(&project, 0));
    EXPECT_EQ(PlayUnits[0].pu_State, PU_STATE_PLAYING);
    EXPECT_EQ(PlayUnits[0].pu_QueuedBuffers, 4);
    Play(12);
    ASSERT_GE(device.Played().size(), offline.size());
    EXPECT_EQ(std::memcmp(device.Played().data(), offline.data(), offline.size()), 0);
    // The first frames are the source itself (unity gain, no dither).
    const auto* heard = reinterpret_cast<const int16_t*>(device.Played().data());
    EXPECT_EQ(heard[2 * 100], Value(100, 0));
    EXPECT_EQ(heard[2 * 100 + 1], Value(100, 1));
    EXPECT_EQ(PlayUnits[0].pu_QueuedBuffers, 4);
}

TEST_F(PlaybackTest, StopIsHeardAtOnceAndEveryBufferComesBack)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    Play(3);
    device.Step(kBuffer / 2);
    EXPECT_FALSE(StopPlaying());
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    const size_t before = device.Played().size();
    Play(2);
    // The device runs on but every buffer was taken back: silence only.
    const std::vector<uint8_t>& played = device.Played();
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(before), played.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(PlayUnits[0].pu_QueuedBuffers, 0);
    EXPECT_EQ(PlayUnits[0].pu_State, PU_STATE_STOPPED);
    CloseIdlePlayUnits();
    EXPECT_EQ(PlayUnits[0].pu_State, PU_STATE_CLOSED);
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(PlaybackTest, AStopRepaintsThePlayCursorAndTheMixerOfTheProject)
{
    static std::vector<std::pair<std::string, ProjektInfo*>> asked;
    asked.clear();
    GetViewServices().RedrawPlayCursor = [](ProjektInfo* p) { asked.emplace_back("cursor", p); };
    GetMixerServices().RefreshMixer = [](ProjektInfo* p) { asked.emplace_back("mixer", p); };
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    Play(1);
    EXPECT_TRUE(asked.empty());
    StopPlaying();
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, ProjektInfo*>>{{"cursor", &project}, {"mixer", &project}}));
    GetViewServices().RedrawPlayCursor = nullptr;
    GetMixerServices().RefreshMixer = nullptr;
}

TEST_F(PlaybackTest, LocateWhilePlayingStopsAndPlaysFromTheNewPlace)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    Play(2);
    PlayFromPosition(&project, 5000); // while playing: stop and locate
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    device.ClearPlayed();
    project.RangeInfo.ri_Right = 5000; // no range: play from the mark to the end
    PlayFromPosition(&project, 5000);
    ASSERT_TRUE(IsPlaying(&project, 0));
    EXPECT_EQ(project.RangeInfo.ri_Left, 5000);
    Play(1);
    const auto* heard = reinterpret_cast<const int16_t*>(device.Played().data());
    for (int32_t i : {0, 1, 500})
        EXPECT_EQ(heard[2 * i], Value(5000 + i, 0)) << i;
}

TEST_F(PlaybackTest, TogglingTwiceReturnsToStopped)
{
    TogglePlayback(&project, 0);
    EXPECT_TRUE(IsPlaying(&project, 0));
    Play(1);
    TogglePlayback(&project, 0);
    EXPECT_FALSE(IsPlaying(&project, 0));
    EXPECT_EQ(PlayUnits[0].pu_PlayPosition, -1);
}

TEST_F(PlaybackTest, ProjectOfLengthZeroOpensNoDevice)
{
    project.pi_Size = 0;
    EXPECT_EQ(StartPlayback(&project, 0, 0, 0), 0);
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(PlaybackTest, PlayClockNeverRunsBackwards)
{
    StampPlayClock(48000);
    g_now += 100;
    const int64_t first = UpdatePlayPositionFromClock();
    EXPECT_EQ(first, 4800);
    EXPECT_EQ(UpdatePlayPositionFromClock(), first); // within the same millisecond
    RebasePlayClock(1000, 48000);                    // the device reports less than the clock said
    EXPECT_EQ(UpdatePlayPositionFromClock(), first);
    g_now += 200;
    EXPECT_GT(UpdatePlayPositionFromClock(), first);
}

TEST_F(PlaybackTest, TimelineMovesTheCursorOnlyWhenTheSoundIsHeard)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    ASSERT_GT(CountTimelinePositions(), 0);
    PlayUnits[0].pu_PlayPosition = -1;
    ProcessPlayTimeline(&PlayUnits[0], true, false);
    EXPECT_EQ(PlayUnits[0].pu_PlayPosition, -1); // nothing heard yet
    g_now += 50;                                 // 2205 frames at 44.1 kHz
    ProcessPlayTimeline(&PlayUnits[0], true, false);
    EXPECT_GT(PlayUnits[0].pu_PlayPosition, 2100);
    EXPECT_LE(PlayUnits[0].pu_PlayPosition, 2205);
}

class RingOutputTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        SetDirectSoundManualTicks(true);
        ASSERT_EQ(LoadDirectSound(), 1);
        SampleBase->sb_Flags2 |= DS_OUTPUT_FLAG;
        SampleBase->sb_StudioBufferDirectSound = 8192; // a ring of 32768 bytes
        SwitchToDirectSoundOutput();
    }
    void TearDown() override
    {
        PlaybackTest::TearDown();
        SwitchToWaveOutOutput();
        SetDirectSoundManualTicks(false);
        FreeDirectSound();
    }
    void Tick(DWORD ms)
    {
        g_now += ms;
        DirectSoundFillTick();
    }
};

TEST_F(RingOutputTest, FillsQuartersBehindThePlayCursorAndPlaysTheRender)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    ASSERT_TRUE(PlayUnits[0].pu_DS);
    EXPECT_EQ(PlayUnits[0].pu_DS->bufferSize, 32768u);
    Tick(50); // the first tick only stamps
    for (int i = 0; i < 8; ++i) {
        device.Step(2048); // a quarter of the ring
        Tick(50);
        EXPECT_EQ(PlayUnits[0].pu_DS->lastWritePosition, (8192 * (i + 1)) % 32768) << i;
    }
    EXPECT_EQ(SampleBase->sb_MeasuredSamples, 8 * 2048);
    // What the device played is the arrangement from 0 on: the prefill, then quarters.
    const auto* heard = reinterpret_cast<const int16_t*>(device.Played().data());
    for (int32_t f : {0, 8191, 8192, 12000})
        EXPECT_EQ(heard[2 * f], Value(f, 0)) << f;
}

TEST_F(RingOutputTest, StopRequestLetsTheWrittenSoundPlayOut)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    Tick(50);
    device.Step(2048);
    Tick(50);
    SetPlayStopState(true);
    device.Step(2048);
    // A set stop request: the next chunk fixes where the sound ends.
    SetPlayStopState(false);
    PlayUnits[0].pu_EndState = 1;
    Tick(50);
    EXPECT_EQ(SampleBase->sb_StopPosition, 8192 + 2048 + 2048);
    EXPECT_EQ(g_posted, std::vector<uint32_t>{0x080E}); // the end, not yet the stop
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    for (int i = 0; i < 5; ++i) {
        device.Step(2048);
        Tick(50);
    }
    // 14336 frames heard: past the stop position, the view is told to stop.
    EXPECT_EQ(g_posted.back(), DS_STOP_COMMAND);
    EXPECT_EQ(SampleBase->sb_StopPosition, -1);
}

TEST_F(RingOutputTest, SlowTickIsNotAFreezeUnderTwoSeconds)
{
    GetAudioEngineServices().WriteOutputRecording = [](PlayUnit*, const void*, int32_t) { g_now += 1500; };
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    Tick(50);
    device.Step(2048);
    Tick(50); // one fill of 1.5 s: more than 40 intervals of 46 ms, under 2 s
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    GetAudioEngineServices().WriteOutputRecording = [](PlayUnit*, const void*, int32_t) { g_now += 2500; };
    device.Step(2048);
    Tick(50);
    EXPECT_EQ(PlayUnits[0].pu_Warnings, 0x12u);
    ASSERT_FALSE(g_posted.empty());
    EXPECT_EQ(g_posted.back(), DS_STOP_COMMAND);
}

} // namespace
