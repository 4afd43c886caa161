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
#include "listeners/PictureServices.h"
#include "audio/ImportServices.h"
#include "audio/MouseModes.h"
#include "core/SettingsServices.h"
#include "platform/user/MessageQueue.h"
#include "audio/TvCaptureServices.h"
#include "audio/CaptureServices.h"
#include "core/HeadlessUiSink.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kObjectFrames = 20000;
constexpr int32_t kStudioBuffer = 1024;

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
        SampleBase->sb_StudioBuffer = kStudioBuffer;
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
        bytes.resize(static_cast<size_t>(buffers) * kStudioBuffer * 4);
        return bytes;
    }
    // Steps the device one buffer at a time and hands the finished ones back.
    void Play(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            device.Step(kStudioBuffer);
            g_now += 23;
            DispatchWaveOutDoneMessages(0);
        }
    }

    static std::vector<int16_t> Values()
    {
        std::vector<int16_t> values(2 * kObjectFrames);
        for (int32_t i = 0; i < kObjectFrames; ++i)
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

// A device that will not open (busy elsewhere): the first play says so,
// naming the device, and plays on the system clock, whose buffers come back
// as a device's would; later plays say nothing.
TEST_F(PlaybackTest, ADeviceThatWillNotOpenPlaysOnTheClockAfterOneNotice)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    device.SetRefuseOpen(true);
    for (int play = 0; play < 2; ++play) {
        ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1) << "play " << play;
        EXPECT_TRUE(IsPlaying(nullptr, 0));
        EXPECT_FALSE(device.IsOpen());
        EXPECT_TRUE(tev::test::WaitUntil([] { return DispatchWaveOutDoneMessages(0) > 0; })) << "the clock plays";
        StopPlaying();
    }
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u) << "told once";
    EXPECT_EQ(boxes[0].text,
              "Impossibile aprire la periferica audio 'Virtual output' per la riproduzione: è occupata "
              "da un altro programma o non risponde.\nIl film viene riprodotto senza audio.");
}

TEST_F(PlaybackTest, StopIsHeardAtOnceAndEveryBufferComesBack)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    Play(3);
    device.Step(kStudioBuffer / 2);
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

// A stop moves the play cursor to where playback stood, frame 0 included,
// unless it is told to keep the cursor or the position is not valid.
TEST_F(PlaybackTest, AStopMovesThePlayCursorToAValidStopPosition)
{
    static std::vector<int32_t> moved;
    GetViewServices().MovePlayCursorTo = [](ProjektInfo*, int32_t position) { moved.push_back(position); };
    const struct {
        int32_t position;
        bool keepCursor;
        std::vector<int32_t> moved;
    } cases[] = {{0, false, {0}}, {1234, false, {1234}}, {-1, false, {}}, {0, true, {}}};
    for (const auto& c : cases) {
        moved.clear();
        ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
        Play(1);
        PlayUnits[0].pu_PlayPosition = c.position;
        StopPlaybackAndLocate(nullptr, c.keepCursor);
        EXPECT_FALSE(IsPlaying(nullptr, 0));
        EXPECT_EQ(moved, c.moved) << c.position << " " << c.keepCursor;
    }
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

TEST_F(PlaybackTest, PlayingOnceScrollsTheViewToTheStartWhenAskedAndNothingPlays)
{
    static std::vector<ViewMotion> moved;
    moved.clear();
    GetViewServices().MoveView = [](ProjektInfo*, ViewMotion motion, int32_t, int32_t) { moved.push_back(motion); };
    PlayProjectOnce(&project, false);
    EXPECT_TRUE(IsPlaying(&project, 0));
    EXPECT_EQ(project.pi_PlayMode, 8);
    PlayProjectOnce(&project, true); // while playing: a stop, no scroll
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    EXPECT_TRUE(moved.empty());
    PlayProjectOnce(&project, true);
    EXPECT_TRUE(IsPlaying(&project, 0));
    EXPECT_EQ(moved, std::vector<ViewMotion>{ViewMotion::ScrollToStart});
    StopPlaying();
    GetViewServices().MoveView = nullptr;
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

// On a clock of 1000 samples a second the clock's position is the time in
// milliseconds: an entry is heard once its output time lies below it, and
// playback ends only once the clock has passed the stop position.
TEST_F(PlaybackTest, TheTimelineHandsOverWhatLiesBelowTheClockAndStopsPastTheStopPosition)
{
    static int rewound = 0;
    rewound = 0;
    GetModelServices().RewindPlayCursor = [](ProjektInfo*) { ++rewound; };
    ClearPlayTimeline();
    AddTimelinePosition(100, 1111);
    AddTimelinePosition(200, 2222);
    StampPlayClock(1000);
    PlayUnits[0].pu_PlayPosition = -1;
    g_now += 100; // the clock is at the first entry's time
    ProcessPlayTimeline(&PlayUnits[0], false, false);
    EXPECT_EQ(PlayUnits[0].pu_PlayPosition, -1);
    g_now += 1;
    ProcessPlayTimeline(&PlayUnits[0], false, false);
    EXPECT_EQ(PlayUnits[0].pu_PlayPosition, 1111);

    SampleBase->sb_StopPosition = 300;
    g_now += 199; // at the stop position
    ProcessPlayTimeline(&PlayUnits[0], false, false);
    EXPECT_EQ(PlayUnits[0].pu_PlayPosition, 2222);
    EXPECT_EQ(rewound, 0);
    g_now += 1;
    ProcessPlayTimeline(&PlayUnits[0], false, false);
    EXPECT_EQ(rewound, 1);
    SampleBase->sb_StopPosition = -1;
    ClearPlayTimeline();
}

// Every meter entry heard goes to the mixer's meters in one run; entries
// a run leaves in the list go over once per run.
TEST_F(PlaybackTest, TheTimelineHandsEveryHeardMeterToTheMixer)
{
    static std::vector<int32_t> meters;
    meters.clear();
    GetMixerServices().AddMixerMeterValues = [](int32_t position, int32_t, int32_t, int32_t) {
        meters.push_back(position);
    };
    ClearPlayTimeline();
    AddTimelineMeter(10, 0, 1, 1);
    AddTimelineMeter(20, 1, 2, 2);
    AddTimelineMeter(500, 0, 3, 3);
    StampPlayClock(1000);
    g_now += 100;
    ProcessPlayTimeline(&PlayUnits[0], false, false);
    EXPECT_EQ(meters, (std::vector<int32_t>{10}));
    meters.clear();
    ProcessPlayTimeline(&PlayUnits[0], true, false);
    EXPECT_EQ(meters, (std::vector<int32_t>{10, 20}));
    meters.clear();
    ProcessPlayTimeline(&PlayUnits[0], true, false);
    EXPECT_TRUE(meters.empty()) << "the heard entries went";
    GetMixerServices().AddMixerMeterValues = nullptr;
    ClearPlayTimeline();
}

// The views, the transport and the listeners hear of a position once.
TEST_F(PlaybackTest, TheDisplayUpdateTellsOfEachNewPositionOnce)
{
    static std::vector<int32_t> cursors, broadcasts;
    cursors.clear();
    broadcasts.clear();
    GetViewServices().MoveViewCursors = [](ProjektInfo*, int32_t position) { cursors.push_back(position); };
    GetTransportServices().BroadcastPlayPosition = [](ProjektInfo*, int32_t position, bool) {
        broadcasts.push_back(position);
    };
    PlayUnit unit{};
    unit.pu_DisplayedPosition = -1;
    for (int32_t position : {500, 500, 700}) {
        unit.pu_PlayPosition = position;
        UpdatePlayDisplay(&unit);
    }
    EXPECT_EQ(cursors, (std::vector<int32_t>{500, 700}));
    EXPECT_EQ(broadcasts, cursors);
    EXPECT_EQ(unit.pu_DisplayedPosition, 700);
}

// The main frame's tick between the device's buffers: the cursor follows
// the clock while playing, and stays once playback has stopped.
TEST_F(PlaybackTest, TheFramesTickMovesTheCursorBetweenTheDevicesBuffers)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    PlayUnits[0].pu_PlayPosition = -1;
    int32_t last = -1;
    for (int tick = 1; tick <= 3; ++tick) {
        g_now += 20; // 882 frames at 44.1 kHz
        PrepCacheFrame(&PlayUnits[0]);
        EXPECT_GT(PlayUnits[0].pu_PlayPosition, last) << "tick " << tick;
        EXPECT_LE(PlayUnits[0].pu_PlayPosition, 882 * tick) << "tick " << tick;
        last = PlayUnits[0].pu_PlayPosition;
    }
    EXPECT_GT(last, 882 * 3 - kStudioBuffer);
    StopPlaying();
    g_now += 20;
    PrepCacheFrame(&PlayUnits[0]);
    EXPECT_EQ(PlayUnits[0].pu_PlayPosition, -1);
}

// The frame cache as the tick sees it: the frames kept (by start position),
// the frames loaded, the settings, the overload bit and the video objects
// at a position.
struct FakeFrameCache {
    static inline std::vector<int32_t> kept, loaded, told;
    static inline FrameCachePlaySettings settings;
    static inline bool inUse = true, overloaded = false;
    static inline int32_t videoObjects = 1;

    static void Install()
    {
        kept.clear();
        loaded.clear();
        told.clear();
        inUse = true;
        overloaded = false;
        videoObjects = 1;
        GetPictureServices().FrameCacheInUse = [] { return inUse; };
        GetVideoServices().GetFrameCachePlaySettings = [] { return settings; };
        GetPictureServices().CountCachedProjectFrames = [] { return static_cast<int32_t>(kept.size()); };
        GetPictureServices().FindCachedFrame = [](ProjektInfo*, int32_t position) {
            return std::find(kept.begin(), kept.end(), position) != kept.end();
        };
        GetVideoServices().LoadCacheFrameAt = [](ProjektInfo*, int32_t position) {
            loaded.push_back(position);
            kept.push_back(position);
            return 0;
        };
        GetPictureServices().IsFrameCacheOverloaded = [] { return overloaded; };
        GetModelServices().CountVideoObjectsAt = [](ProjektInfo*, int32_t) { return videoObjects; };
        GetVideoServices().SetVideoEnginePlayPosition = [](ProjektInfo*, int32_t position) {
            told.push_back(position);
            return true;
        };
    }
    static void Remove()
    {
        GetPictureServices().FrameCacheInUse = nullptr;
        GetVideoServices().GetFrameCachePlaySettings = nullptr;
        GetPictureServices().CountCachedProjectFrames = nullptr;
        GetPictureServices().FindCachedFrame = nullptr;
        GetVideoServices().LoadCacheFrameAt = nullptr;
        GetPictureServices().IsFrameCacheOverloaded = nullptr;
        GetModelServices().CountVideoObjectsAt = nullptr;
        GetVideoServices().SetVideoEnginePlayPosition = nullptr;
    }
};

constexpr int32_t kFrameSamples = 1764; // 25 frames a second at 44.1 kHz

std::vector<int32_t> FramePositions(std::initializer_list<int32_t> frames)
{
    std::vector<int32_t> positions;
    for (int32_t f : frames)
        positions.push_back(f * kFrameSamples);
    return positions;
}

// From the last frame shown on, a tick loads the frames the cache lacks:
// at most NumberOfReLoadFrames of them, among the next MaxFrameCaches frames;
// the range end stops a play-once and wraps a loop to the range start.
TEST_F(PlaybackTest, TheTickLoadsTheFramesAheadOfTheLastOneShownWithinItsLimits)
{
    project.pi_FrameRate = 25;
    FakeFrameCache::Install();
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    PlayUnit& unit = PlayUnits[0];
    const struct {
        const char* name;
        int32_t reload, max, last;
        std::initializer_list<int32_t> cached;
        int32_t rangeStart, rangeEnd;
        bool playOnce, overloaded;
        int32_t videoObjects;
        std::initializer_list<int32_t> loaded;
    } cases[] = {
        {"a tick's share", 3, 8, 2, {}, 0, 20000, false, false, 1, {2, 3, 4}},
        {"from the first frame", 3, 8, 0, {}, 0, 20000, false, false, 1, {0, 1, 2}},
        {"kept frames are skipped", 3, 8, 2, {3}, 0, 20000, false, false, 1, {2, 4, 5}},
        {"kept frames count among the next", 3, 3, 2, {3}, 0, 20000, false, false, 1, {2, 4}},
        {"a full cache", 3, 2, 2, {5, 6}, 0, 20000, false, false, 1, {}},
        {"no frame shown yet", 3, 8, -1, {}, 0, 20000, false, false, 1, {}},
        {"play once ends at the range end", 8, 8, 8, {}, 0, 10 * kFrameSamples, true, false, 1, {8, 9}},
        {"a loop goes on at the range start",
         8,
         8,
         8,
         {},
         kFrameSamples + 5,
         10 * kFrameSamples,
         false,
         false,
         1,
         {8, 9, 1, 2, 3, 4, 5, 6}},
        {"overloaded with two videos playing", 3, 8, 2, {}, 0, 20000, false, true, 2, {2}},
        {"overloaded with one video playing", 3, 8, 2, {}, 0, 20000, false, true, 1, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        FakeFrameCache::settings = FrameCachePlaySettings{true, c.max, c.reload, 0};
        FakeFrameCache::kept = FramePositions(c.cached);
        FakeFrameCache::loaded.clear();
        FakeFrameCache::overloaded = c.overloaded;
        FakeFrameCache::videoObjects = c.videoObjects;
        project.pi_PlayMode = c.playOnce ? (project.pi_PlayMode | 0x08) : (project.pi_PlayMode & ~0x08);
        unit.pu_RangeStart = c.rangeStart;
        unit.pu_RangeEnd = c.rangeEnd;
        SetLastFrameNumber(c.last, true);
        PrepCacheFrame(&unit);
        EXPECT_EQ(FakeFrameCache::loaded, FramePositions(c.loaded)) << c.name;
    }

    // Tick after tick the cache fills up to MaxFrameCaches, then waits.
    FakeFrameCache::settings = FrameCachePlaySettings{true, 8, 3, 0};
    FakeFrameCache::kept.clear();
    FakeFrameCache::overloaded = false;
    unit.pu_RangeStart = 0;
    unit.pu_RangeEnd = 20000;
    SetLastFrameNumber(2, true);
    for (std::initializer_list<int32_t> tick : {std::initializer_list<int32_t>{2, 3, 4}, {5, 6, 7}, {8, 9}, {}}) {
        FakeFrameCache::loaded.clear();
        PrepCacheFrame(&unit);
        EXPECT_EQ(FakeFrameCache::loaded, FramePositions(tick));
    }
    // With CursorDrawMode 1 the cursor follows what was heard while each
    // frame was loaded; otherwise it waits for the next tick.
    ClearPlayTimeline(); // what the device was given is heard later
    for (int32_t mode : {1, 0}) {
        FakeFrameCache::settings = FrameCachePlaySettings{true, 8, 1, mode};
        FakeFrameCache::kept.clear();
        unit.pu_PlayPosition = 100;
        GetVideoServices().LoadCacheFrameAt = [](ProjektInfo*, int32_t position) {
            FakeFrameCache::kept.push_back(position);
            AddTimelinePosition(-1, 4321); // heard while the frame was made
            return 0;
        };
        PrepCacheFrame(&unit);
        EXPECT_EQ(unit.pu_PlayPosition, mode == 1 ? 4321 : 100) << "cursor draw mode " << mode;
        ClearPlayTimeline();
    }
    // The video engine learns the play position on every tick; without the
    // frame cache in use nothing is loaded.
    unit.pu_PlayPosition = 777;
    FakeFrameCache::kept.clear();
    FakeFrameCache::loaded.clear();
    FakeFrameCache::inUse = false;
    PrepCacheFrame(&unit);
    EXPECT_TRUE(FakeFrameCache::loaded.empty());
    EXPECT_EQ(FakeFrameCache::told.back(), 777);
    StopPlaying();
    SetLastFrameNumber(-1, true);
    FakeFrameCache::Remove();
}

TEST_F(PlaybackTest, TheDeviceWakesTheOpeningThreadAndItsReportsMoveTheCursor)
{
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    PlayUnits[0].pu_PlayPosition = -1;
    device.Step(kStudioBuffer);
    g_now += 50; // 2205 frames at 44.1 kHz
    MSG wake{};
    ASSERT_TRUE(PeekMessage(&wake, reinterpret_cast<HWND>(-1), WOM_DONE, WOM_DONE, PM_REMOVE));
    while (PeekMessage(&wake, reinterpret_cast<HWND>(-1), WOM_DONE, WOM_DONE, PM_REMOVE)) {}
    EXPECT_EQ(DispatchWaveOutDoneMessages(0), 1);
    EXPECT_GT(PlayUnits[0].pu_PlayPosition, 2100);
    EXPECT_LE(PlayUnits[0].pu_PlayPosition, 2205);
}

TEST_F(PlaybackTest, MetersAreResetWhenAUnitOpensAndWhenPlaybackStops)
{
    static std::vector<std::pair<ProjektInfo*, int>> resets;
    resets.clear();
    GetMixerServices().ResetMixerMeters = [](ProjektInfo* p, int flag) { resets.emplace_back(p, flag); };
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    EXPECT_EQ(resets, (std::vector<std::pair<ProjektInfo*, int>>{{&project, 1}}));
    StopPlaying();
    EXPECT_EQ(resets, (std::vector<std::pair<ProjektInfo*, int>>{{&project, 1}, {&project, 0}}));
    GetMixerServices().ResetMixerMeters = nullptr;
}

TEST_F(PlaybackTest, MetersShownInTheViewAreResetOnlyWhileTheViewGivesADrawingContext)
{
    static int resets, released;
    static void* context;
    resets = released = 0;
    context = nullptr;
    GetMixerServices().ResetMixerMeters = [](ProjektInfo*, int) { ++resets; };
    GetViewServices().GetDrawModeFlags = [](int32_t mode) { return mode == 2 ? uint64_t{0x40} : uint64_t{0}; };
    GetViewServices().GetViewDC = [](ProjektInfo*, int) { return context; };
    GetViewServices().ReleaseViewDC = [](ProjektInfo*, int, void* dc) { released += dc == context; };
    project.pi_DrawMode = 2;
    ResetPlayMeters(&project, 0);
    EXPECT_EQ(resets, 0);
    int dc = 0;
    context = &dc;
    ResetPlayMeters(&project, 0);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(released, 1);
    project.pi_DrawMode = 1; // a draw mode without meters in the view
    context = nullptr;
    ResetPlayMeters(&project, 0);
    EXPECT_EQ(resets, 2);
    GetMixerServices().ResetMixerMeters = nullptr;
    GetViewServices().GetDrawModeFlags = nullptr;
    GetViewServices().GetViewDC = nullptr;
    GetViewServices().ReleaseViewDC = nullptr;
}

TEST_F(PlaybackTest, AStopTellsTheRecordingWindowAndTheFrameCache)
{
    static int marks;
    static std::vector<ProjektInfo*> stopped;
    marks = 0;
    stopped.clear();
    GetAudioEngineServices().MarkRangeEndStop = [] { ++marks; };
    GetPictureServices().FrameCachePlaybackStopped = [](ProjektInfo* p) { stopped.push_back(p); };
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    EXPECT_TRUE(stopped.empty());
    StopPlayingProject(&project);
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(stopped, std::vector<ProjektInfo*>{&project});
    GetAudioEngineServices().MarkRangeEndStop = nullptr;
    GetPictureServices().FrameCachePlaybackStopped = nullptr;
}

TEST_F(PlaybackTest, EscapeStopsAtTheNextBufferUnlessTheProjectOrThePlayModeWordForbidsIt)
{
    GetShellServices().IsEscapeHeld = [] { return true; };
    GetShellServices().IsProgramInForeground = [] { return true; };
    const struct {
        uint32_t projectFlags;
        uint32_t playModeWord;
        bool stops;
    } cases[] = {{0, 0, true}, {PI_FLAG_NO_ESCAPE, 0, false}, {0, 0x4, false}};
    for (const auto& c : cases) {
        project.pi_Flags = c.projectFlags;
        g_PlayModeWords[0] = c.playModeWord;
        ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
        Play(1);
        EXPECT_EQ(IsPlaying(nullptr, 0), !c.stops) << c.projectFlags << " " << c.playModeWord;
        StopPlaying();
        DispatchWaveOutDoneMessages(0);
    }
    g_PlayModeWords[0] = 0;
    project.pi_Flags = 0;
}

TEST(EnginePlayModeWords, ValueOneSetsTheSecondWordValueTwoBothAndOthersNeither)
{
    const struct {
        int value;
        uint32_t first, second;
    } cases[] = {{1, 0, 0x10}, {2, 0x10, 0x10}, {0, 0, 0}, {3, 0, 0}};
    for (const auto& c : cases) {
        g_PlayModeWords[0] = g_PlayModeWords[1] = 0;
        SetEnginePlayModeBits(0x10, true, c.value);
        EXPECT_EQ(g_PlayModeWords[0], c.first) << c.value;
        EXPECT_EQ(g_PlayModeWords[1], c.second) << c.value;
    }
    g_PlayModeWords[0] = g_PlayModeWords[1] = 0x31;
    SetEnginePlayModeBits(0x10, false, 2);
    EXPECT_EQ(g_PlayModeWords[0], 0x21u);
    EXPECT_EQ(g_PlayModeWords[1], 0x21u);
    g_PlayModeWords[0] = g_PlayModeWords[1] = 0;
}

TEST_F(PlaybackTest, StoppingACompressedFilePreviewClosesItsReader)
{
    static void* closed;
    closed = nullptr;
    GetImportServices().CloseOggFile = [](void* reader) { closed = reader; };
    int reader = 0;
    PlayUnit unit{};
    unit.pu_SourceKind = PU_SOURCE_COMPRESSED_FILE;
    unit.pu_PreviewUserPtr = &reader;
    StopPlayUnit(&unit);
    EXPECT_EQ(closed, &reader);
    EXPECT_EQ(unit.pu_PreviewUserPtr, nullptr);
    closed = nullptr;
    unit.pu_SourceKind = PU_SOURCE_PREVIEW_FILES; // another source's pointer is only forgotten
    unit.pu_PreviewUserPtr = &reader;
    StopPlayUnit(&unit);
    EXPECT_EQ(closed, nullptr);
    EXPECT_EQ(unit.pu_PreviewUserPtr, nullptr);
    GetImportServices().CloseOggFile = nullptr;
}

// The video frame step of the display update, on unit 0 of a 25 fps
// arrangement at 44.1 kHz.
class PlayFrameTest : public PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        shown.clear();
        project.pi_FrameRate = 25.0;
        PlayUnits[0].pu_Project = &project;
        SetLastFrameNumber(-1, true);
        GetVideoServices().ShowCachedFrameAt = [](ProjektInfo*, int32_t position) { shown.push_back(position); };
    }
    void TearDown() override
    {
        GetVideoServices().ShowCachedFrameAt = nullptr;
        GetSettingsServices().GetProgramOptionFlags = nullptr;
        GetViewServices().IsArrangerInsertRipple = nullptr;
        PlayUnits[0] = PlayUnit{};
        SetFreeBufferCount(0);
        SetLastFrameNumber(-1, true);
        PlaybackTest::TearDown();
    }
    void ShowAt(int32_t position)
    {
        PlayUnits[0].pu_PlayPosition = position;
        UpdatePlayDisplay(&PlayUnits[0]);
    }
    static inline std::vector<int32_t> shown;
};

TEST_F(PlayFrameTest, ANewFrameIsShownFromTheCacheOnlyWhenFewBuffersAreFree)
{
    SetFreeBufferCount(1);
    ShowAt(1764 * 10 + 900); // frame 10.5: snapped to frame 11
    EXPECT_EQ(GetLastFrameNumber(), 11);
    EXPECT_EQ(shown, (std::vector<int32_t>{1764 * 11}));
    ShowAt(1764 * 11 + 100); // the same frame again
    EXPECT_EQ(shown.size(), 1u);
    SetFreeBufferCount(2);
    ShowAt(1764 * 12);
    EXPECT_EQ(GetLastFrameNumber(), 12);
    EXPECT_EQ(shown.size(), 1u);
    // The option that has the ring-buffer timer draw the video shows every new frame here too.
    GetSettingsServices().GetProgramOptionFlags = [] { return uint32_t{0x400000}; };
    ShowAt(1764 * 13);
    EXPECT_EQ(shown.back(), 1764 * 13);
}

TEST_F(PlayFrameTest, NoFrameWithoutAPositionOrWhileARippleDragHoldsTheVideo)
{
    SetFreeBufferCount(1);
    ShowAt(-1);
    EXPECT_EQ(GetLastFrameNumber(), -1);
    GetViewServices().IsArrangerInsertRipple = [] { return true; };
    ShowAt(1764 * 3);
    EXPECT_EQ(GetLastFrameNumber(), 3); // the ripple alone does not hold it
    SetMouseModeWord(0x8000);
    ShowAt(1764 * 4);
    EXPECT_EQ(GetLastFrameNumber(), 3);
    SetMouseModeWord(0);
    EXPECT_EQ(shown, (std::vector<int32_t>{1764 * 3}));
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

// A mono preview of a file: the clock counts two-byte frames and every
// quarter comes on from the file, behind the prefilled first buffer.
TEST_F(RingOutputTest, AMonoFilePreviewPlaysTheFileOnAndItsClockCountsItsFrames)
{
    constexpr int32_t kFileFrames = 40000;
    std::vector<int16_t> values(kFileFrames);
    for (int32_t f = 0; f < kFileFrames; ++f)
        values[size_t(f)] = Value(f, 0);
    const std::string path = (temp.Path() / "preview.raw").string();
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(values.data(), 2, values.size(), out), values.size());
    std::fclose(out);
    project.pi_ShiftBits = 0;
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(StartPreviewPlayback(nullptr, PU_SOURCE_PREVIEW_FILES, 1, 16, &file, 1, 44100, 2 * kFileFrames, nullptr),
              1);
    ASSERT_TRUE(PlayUnits[0].pu_DS);
    EXPECT_EQ(PlayUnits[0].pu_DS->bufferSize, 16384u); // 8192 mono frames
    Tick(50);
    for (int i = 0; i < 8; ++i) {
        device.Step(2048); // a quarter of the ring
        Tick(50);
    }
    EXPECT_EQ(SampleBase->sb_MeasuredSamples, 8 * 2048);
    const auto* heard = reinterpret_cast<const int16_t*>(device.Played().data());
    ASSERT_EQ(device.Played().size(), size_t(2 * 8 * 2048));
    for (int32_t f : {0, 8191, 8192, 10240, 16383})
        EXPECT_EQ(heard[f], Value(f, 0)) << f;
}

// Under the 16-bit output option neither road records the device buffers.
TEST_F(RingOutputTest, TheSixteenBitOutputOptionRecordsNothing)
{
    static int recorded;
    recorded = 0;
    GetAudioEngineServices().WriteOutputRecording = [](PlayUnit*, const void*, int32_t) { ++recorded; };
    const uint32_t saved = g_OutputModeWord;
    g_OutputModeWord |= 0x20000;
    ASSERT_EQ(StartPlayback(&project, 0, 0, 0), 1);
    Tick(50);
    device.Step(2048);
    Tick(50);
    EXPECT_EQ(recorded, 0);
    g_OutputModeWord = saved;
    device.Step(2048);
    Tick(50);
    EXPECT_GT(recorded, 0);
}

} // namespace
