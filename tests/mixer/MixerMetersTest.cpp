// The project's meters: levels fed per track and master, queued by time and
// taken per played buffer, falling once per update, the held master peaks,
// the two resets, and the levels of a real playback on the virtual device.
#include "MixerSkinFixture.h"
#include "ToneArrangement.h"

#include "mixer/MixerInstall.h"
#include "mixer/MixerMeters.h"
#include "mixer/MixerProjects.h"

#include "audio/MixKernels.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "platform/media/AudioOutput.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Feeds known levels into the meters of a two-track project and compares the integer levels, flags
// and peak texts that come back. Levels enter directly through FeedTrackLevels or by time through
// QueueMeterLevels and TakeQueuedLevels, and UpdateMeterDisplays then lets them fall. PlayedMeters
// builds on the same fixture and lets a virtual device supply the levels instead. Meters belong to
// a project and are made on first lookup, so whoever feeds a project has to release its meters
// while that project still exists.
class ProjectMeters : public MixerSkinFixture {
protected:
    void TearDown() override
    {
        ReleaseProjectMeters(&tones.project);
        MixerSkinFixture::TearDown();
    }
    // GetTrackMeter returns null for a track or channel without a meter, so this may only be
    // called with a track of the project and channel 0 or 1.
    int32_t Level(int32_t track, int channel) { return GetTrackMeter(&tones.project, track, channel)->level; }
    std::string PeakText(int channel)
    {
        char text[16];
        FormatHeldMasterPeak(&tones.project, channel, text, sizeof text);
        return text;
    }

    ToneArrangement tones{2, 48000, 48000};
};

TEST_F(ProjectMeters, StereoTracksFeedBothSidesAndMonoTracksOne)
{
    // With one channel the track takes the left value alone: of 3000 and 4000 both of its sides
    // read 3000.
    tones.tracks[1]->si_Channels = 1;
    FeedTrackLevels(&tones.project, 0, 1000, 2000);
    FeedTrackLevels(&tones.project, 1, 3000, 4000);
    EXPECT_EQ(Level(0, 0), 1000);
    EXPECT_EQ(Level(0, 1), 2000);
    EXPECT_EQ(Level(1, 0), 3000);
    EXPECT_EQ(Level(1, 1), 3000);
    // The flag switches a mono track to the right value. Both 3500 and 5000 lie above the 3000
    // already shown, so a reading of 5000 can only come from the right side.
    GetMixTrackPtr(&tones.project, 1)->mt_Flags |= kTrackMixMeterRight;
    FeedTrackLevels(&tones.project, 1, 3500, 5000);
    EXPECT_EQ(Level(1, 0), 5000);

    // Tracks outside and channels other than 0 and 1 have no meter.
    EXPECT_EQ(GetTrackMeter(&tones.project, 2, 0), nullptr);
    EXPECT_EQ(GetTrackMeter(&tones.project, 0, 2), nullptr);
    EXPECT_EQ(GetMasterMeter(&tones.project, -1), nullptr);
    FeedTrackLevels(&tones.project, 7, 1000, 1000); // ignored

    // The master only while the project mixes all its tracks.
    tones.project.pi_MixAllTracks = 0;
    // The first feed has to leave the master at 0, otherwise the 30000 fed again below would prove
    // nothing about the switch.
    FeedTrackLevels(&tones.project, kMasterMeterTrack, 30000, 30000);
    EXPECT_EQ(GetMasterMeter(&tones.project, 0)->level, 0);
    tones.project.pi_MixAllTracks = 1;
    FeedTrackLevels(&tones.project, kMasterMeterTrack, 30000, 32767);
    EXPECT_EQ(GetMasterMeter(&tones.project, 1)->level, 32767);
    // 32767 counts as clipped and 30000 does not, and the flag is kept for each channel on its
    // own.
    EXPECT_TRUE(GetMasterMeter(&tones.project, 1)->flags & kMeterFlagClipped);
    EXPECT_FALSE(GetMasterMeter(&tones.project, 0)->flags & kMeterFlagClipped);
}

TEST_F(ProjectMeters, UpdatesFallAndHoldTheMasterPeakUntilAReset)
{
    tones.project.pi_MixAllTracks = 1;
    EXPECT_EQ(PeakText(0), "");
    FeedTrackLevels(&tones.project, 0, 20000, 20000);
    FeedTrackLevels(&tones.project, kMasterMeterTrack, 16384, 3000);
    UpdateMeterDisplays(&tones.project);
    // One update leaves nine tenths of a level: 20000 becomes 18000, and the next update makes it
    // 16200.
    EXPECT_EQ(Level(0, 0), 18000);
    UpdateMeterDisplays(&tones.project);
    EXPECT_EQ(Level(0, 0), 16200);
    // The displays hold the peaks as fed: half scale is −6 dB.
    EXPECT_NEAR(GetHeldMasterPeak(&tones.project, 0), 20 * std::log10(0.5), 0.01);
    EXPECT_EQ(PeakText(0), "-6.0");
    // Full scale is 32768, so 3000 is about -20.8 dB. The text has one decimal at -6.0 but none at
    // -21.
    EXPECT_EQ(PeakText(1), "-21");
    // On the left 8000 lies below the held 16384 and changes nothing. On the right 3500 beats 3000
    // and lifts the text to -19, without an update in between.
    FeedTrackLevels(&tones.project, kMasterMeterTrack, 8000, 3500);
    EXPECT_EQ(PeakText(0), "-6.0");
    EXPECT_EQ(PeakText(1), "-19");

    // 40000 is beyond 32767, so it marks the meter as clipped before the two kinds of reset are
    // compared.
    FeedTrackLevels(&tones.project, 0, 40000, 40000);
    // With false the levels and the held master peak go but the clip mark stays. With true the
    // clip mark and the meter's own peak are cleared too.
    ResetProjectMeters(&tones.project, false);
    EXPECT_EQ(Level(0, 0), 0);
    EXPECT_TRUE(GetTrackMeter(&tones.project, 0, 0)->flags & kMeterFlagClipped);
    EXPECT_EQ(GetHeldMasterPeak(&tones.project, 0), kNoHeldPeak);
    EXPECT_EQ(PeakText(0), "");
    ResetProjectMeters(&tones.project, true);
    EXPECT_FALSE(GetTrackMeter(&tones.project, 0, 0)->flags & kMeterFlagClipped);
    EXPECT_EQ(GetTrackMeter(&tones.project, 0, 0)->peak, 0);
}

TEST_F(ProjectMeters, QueuedLevelsAreTakenWhenTheirTimeHasCome)
{
    QueueMeterLevels(100, 5000, 5000, 0);
    QueueMeterLevels(300, 9000, 9000, 0);
    // Queued after the entry for 300 but due before it, this one must not be kept waiting by the
    // later entry of track 0.
    QueueMeterLevels(200, 7000, 7000, 1); // another track's run
    // Due by 250 are the entry at 100 for track 0 and the one at 200 for track 1, which makes two.
    // The entry at 300 stays queued.
    EXPECT_EQ(TakeQueuedLevels(&tones.project, 250), 2);
    EXPECT_EQ(Level(0, 0), 4500); // fed 5000, then one fall
    EXPECT_EQ(Level(1, 0), 6300);
    EXPECT_EQ(TakeQueuedLevels(&tones.project, 250), 0);
    // An entry whose time equals the time asked for is already due.
    EXPECT_EQ(TakeQueuedLevels(&tones.project, 300), 1);
    EXPECT_EQ(Level(0, 0), 8100);
    // A reset forgets what an earlier play queued.
    QueueMeterLevels(400, 9000, 9000, 0);
    ResetProjectMeters(&tones.project, true);
    // The entry at 400 would be due by 1000, so a count of 0 shows that the reset dropped it.
    EXPECT_EQ(TakeQueuedLevels(&tones.project, 1000), 0);
}

TEST_F(ProjectMeters, WhileATrackIsSoloedTheMetersOfTracksListeningToTheirInputHoldStill)
{
    // A project of its own with three tracks is needed: one soloed, one armed and one plain.
    // TearDown releases only the meters of tones.project, so the test releases these itself.
    ToneArrangement three{3, 48000, 48000};
    auto level = [&](int track) { return GetTrackMeter(&three.project, track, 0)->level; };
    for (int t = 0; t < 3; ++t)
        FeedTrackLevels(&three.project, t, 20000, 20000);
    three.tracks[0]->si_Flags |= SI_TRACK_SOLO;
    three.tracks[1]->si_Flags |= SI_TRACK_ARMED;
    UpdateMeterDisplays(&three.project);
    EXPECT_EQ(level(0), 18000);
    // The armed track keeps its 20000 while another track is soloed. Once the solo is off it falls
    // like the others, one step behind them.
    EXPECT_EQ(level(1), 20000);
    EXPECT_EQ(level(2), 18000);
    three.tracks[0]->si_Flags &= ~SI_TRACK_SOLO;
    UpdateMeterDisplays(&three.project);
    EXPECT_EQ(level(0), 16200);
    EXPECT_EQ(level(1), 18000);
    EXPECT_EQ(level(2), 16200);
    ReleaseProjectMeters(&three.project);
}

TEST_F(ProjectMeters, ATrackThatWentIsNoLongerMeteredAndTheIndexesFollowTheTracksLeft)
{
    ToneArrangement three{3, 48000, 48000};
    auto level = [&](int track) { return GetTrackMeter(&three.project, track, 0)->level; };
    for (int t = 0; t < 3; ++t)
        FeedTrackLevels(&three.project, t, 10000 * (t + 1), 0);
    // The fed 10000, 20000 and 30000 become 9000, 18000 and 27000.
    UpdateMeterDisplays(&three.project);
    // The middle track goes and its memory with it.
    RemoveNode(three.tracks[1].get(), &three.project.pi_SampleInfoCount, 0);
    three.tracks[1].reset();
    FeedTrackLevels(&three.project, 1, 28000, 0); // the former third track
    // The former third track brings its 27000 along to index 1, and the feed raises it to 28000.
    EXPECT_EQ(level(1), 28000);
    UpdateMeterDisplays(&three.project);
    EXPECT_EQ(level(0), 8100);
    EXPECT_EQ(level(1), 25200);
    ReleaseProjectMeters(&three.project);
}

TEST_F(ProjectMeters, RandomFeedsFlagsAndUpdatesFallAsEachMeterOnItsOwnWould)
{
    // Each track's left meter worked out on its own: fed while metered,
    // falling by the factor on each update while metered.
    constexpr int kTracks = 5;
    ToneArrangement five{kTracks, 48000, 48000};
    std::vector<int32_t> expected(kTracks, 0);
    // Solo is worked out anew from all tracks on each call, because a flag changed on one track
    // can decide whether another is metered.
    auto metered = [&](int t) {
        bool solo = false;
        for (const auto& track : five.tracks)
            solo = solo || (track->si_Flags & SI_TRACK_SOLO);
        return IsTrackMetered(five.tracks[size_t(t)].get(), false, solo);
    };
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps without error and the seed is fixed, so each run takes the same
    // steps. The division drops the low bits, which repeat early in a generator of this kind.
    auto next = [&](uint32_t n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
    const uint32_t flags[] = {
        0, 0, SI_TRACK_SOLO, SI_TRACK_ARMED, SI_TRACK_SHOWS_INPUT, SI_TRACK_ARMED | SI_TRACK_SOLO};
    for (int step = 0; step < 3000; ++step) {
        const int t = int(next(kTracks));
        switch (next(4)) {
        case 0: five.tracks[size_t(t)]->si_Flags = 0x3000 | flags[next(6)]; break;
        case 1: {
            // Levels reach 32999, so some feeds lie above 32767.
            const auto level = int32_t(next(33000));
            // A feed can only raise a level, and it counts only while the track is metered. The
            // real feed below is made either way and has to ignore unmetered tracks itself.
            if (metered(t) && level >= expected[size_t(t)])
                expected[size_t(t)] = level;
            FeedTrackLevels(&five.project, t, level, level);
            break;
        }
        default:
            // Two of the four draws end up here. The cast cuts off the fraction, so a level of 5
            // falls to 4.5 and is kept as 4.
            for (int u = 0; u < kTracks; ++u)
                if (metered(u))
                    expected[size_t(u)] = int32_t(std::max(expected[size_t(u)] * kMeterFallFactor, -1.0));
            UpdateMeterDisplays(&five.project);
        }
        // Looking a meter up makes it: the first steps run with tracks
        // that have none yet.
        for (int u = 0; step >= 200 && u < kTracks; ++u)
            ASSERT_EQ(GetTrackMeter(&five.project, u, 0)->level, expected[size_t(u)])
                << "step " << step << " track " << u;
    }
    ReleaseProjectMeters(&five.project);
}

// Used both as the studio buffer size and as the device step, so that one step plays one buffer.
constexpr int32_t kBuffer = 1024;

// Plays a tone through the virtual device, so that levels arrive by way of the engine and the
// mixer services. SetUp puts services, meter feed, device and project in place before any
// playback, and TearDown takes them away once playback has ended.
class PlayedMeters : public ProjectMeters {
protected:
    void SetUp() override
    {
        ProjectMeters::SetUp();
        BuildDitherTable(1, 0.0);
        GetAudioEngineServices().GetRegistry = [] { return &registry; };
        InstallMixerServices();
        StartMeterFeed();
        UseVirtualAudioDevice(&device);
        SampleBase->sb_StudioBuffer = kBuffer;
        SampleBase->sb_PlayBufferNumber = 4;
        AddTailNode(&SampleBase->sb_PLProjektList, &tones.project, &SampleBase->sb_PLProjektCount, 0);
        tones.AddTone(0, 0, 48000, 441.0, 20000.0, 10000.0);
        SetMixerProject(&tones.project);
    }
    void TearDown() override
    {
        StopPlaying();
        CloseAllPlayUnits();
        // Messages of finished buffers are delivered while the project is still listed and the
        // device still in place.
        DispatchWaveOutDoneMessages(0);
        SetMixerProject(nullptr);
        // The project is a member of the fixture, so it has to leave the global list before the
        // fixture is destroyed.
        RemoveNode(&tones.project, &SampleBase->sb_PLProjektCount, 0);
        UseVirtualAudioDevice(nullptr);
        StopMeterFeed();
        RemoveMixerServices();
        GetAudioEngineServices().GetRegistry = nullptr;
        ProjectMeters::TearDown();
    }
    void Play(int buffers)
    {
        // Finished buffers are dispatched after each single step, so the meters are served buffer
        // by buffer and not once at the end.
        for (int i = 0; i < buffers; ++i) {
            device.Step(kBuffer);
            DispatchWaveOutDoneMessages(0);
        }
    }

    static inline CGeneralProgramListenerAccu registry;
    CVirtualAudioDevice device;
};

TEST_F(PlayedMeters, TheMetersFollowRealPlaybackAndFallBackAfterTheStop)
{
    ASSERT_EQ(StartPlayback(&tones.project, 0, 0, 0), 1);
    Play(8);
    // The tone's peaks less at most one fall since the last feed.
    EXPECT_GE(Level(0, 0), 18000);
    EXPECT_LE(Level(0, 0), 20001);
    EXPECT_GE(Level(0, 1), 9000);
    EXPECT_LE(Level(0, 1), 10001);
    EXPECT_EQ(Level(1, 0), 0); // a silent track
    EXPECT_FALSE(GetTrackMeter(&tones.project, 0, 0)->flags & kMeterFlagClipped);
    StopPlaying();
    // No update runs after the stop, so the level goes to 0 at once instead of falling there.
    EXPECT_EQ(Level(0, 0), 0);
    EXPECT_GT(GetTrackMeter(&tones.project, 0, 0)->peak, 0); // the stop keeps the held peak
}

} // namespace
