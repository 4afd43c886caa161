// The track strip's controls on a real arrangement: faders, knobs and typed
// values write what the engine mixes, measured in a mixdown with numpy;
// the 0 dB snap, automated tracks, exclusive mute and solo.
#include "MixerSkinFixture.h"
#include "TestSupport.h"
#include "ToneArrangement.h"

#include "mixer/MixerFaderCurve.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/NSMValue.h"

#include "audio/MixKernels.h"
#include "audio/Mixdown.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "listeners/ViewServices.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kStretch = 12000;

class TrackStripControls : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        BuildDitherTable(1, 0.0);
        NSMInitControl(&window, kControlWindow, 0, 0, 400, 300);
        window.root.ownerKind = 1;
        window.root.owner = &tones.project;
        for (int32_t track = 0; track < 3; ++track) {
            tones.AddTone(track, track * kStretch, (track + 1) * kStretch, 500.0 + 100 * track, 16000.0);
            Make(kControlFader, kVolumeFaderId, track, SetupVolumeFader);
            Make(kControlKnob, kPanKnobId, track, SetupPanKnob);
            Make(kControlButton, kMuteButtonId, track, SetupMuteButton);
            Make(kControlButton, kSoloButtonId, track, SetupSoloButton);
        }
    }
    void TearDown() override
    {
        InjectKey(VK_SHIFT, false);
        UseRealUserClock();
        GetViewServices().DrawTrackInViews = nullptr;
        NSMFreeControl(&window);
        MixerSkinFixture::TearDown();
    }
    void Make(int32_t type, int32_t id, int32_t track, void (*setup)(NSMControl*))
    {
        setup(MakeMixerControl(&window, type, id, track, 0));
    }
    NSMControl* Find(int32_t id, int32_t track) { return NSMFindControl(&window, id, track, 0); }
    void Move(int32_t id, int32_t track, double value) { NSMSetValue(Find(id, track), value, kNotifyValue); }
    void Press(int32_t id, int32_t track, bool on) { NSMSetValue(Find(id, track), on ? 1.0 : 0.0, kNotifyValue); }
    MixTrack& Mix(int32_t track) { return *GetMixTrackPtr(&tones.project, track); }
    uint32_t MuteBits()
    {
        uint32_t bits = 0;
        for (int32_t track = 0; track < 3; ++track)
            bits |= (Mix(track).mt_Flags & kTrackMixMuted) ? 1u << track : 0;
        return bits;
    }
    // The left and right levels (dBFS) of each track's stretch of a mixdown.
    std::vector<std::pair<double, double>> MixedLevels()
    {
        const std::string path = temp / "mix.wav";
        EXPECT_EQ(MixdownToWaveFile(&tones.project, path.c_str(), 3 * kStretch, false, -1), 1);
        std::vector<std::string> args{path};
        for (int32_t track = 0; track < 3; ++track) // away from the fades at the stretches' ends
            args.push_back(std::to_string(track * kStretch + 1000) + ":" +
                           std::to_string((track + 1) * kStretch - 1000));
        std::istringstream report(tev::test::RunPythonScript("mixer/segment_levels.py", args).output);
        std::vector<std::pair<double, double>> levels;
        std::string left, right;
        while (report >> left >> right)
            levels.emplace_back(std::stod(left), std::stod(right));
        EXPECT_EQ(levels.size(), 3u);
        return levels;
    }
    static double Shown(NSMControl* control)
    {
        return control->fader.values.toDisplay(control, static_cast<float>(control->fader.values.value), 0);
    }

    ToneArrangement tones{3, kRate, 3 * kStretch};
    NSMControl window{};
    tev::test::TempDir temp;
};

TEST_F(TrackStripControls, FadersKnobsAndTypedValuesSetWhatTheMixdownPlays)
{
    const std::vector<std::pair<double, double>> before = MixedLevels();
    ASSERT_EQ(before.size(), 3u);
    // A 16000 sine at the master's −6 dB: about −12.2 dBFS on both sides.
    for (const auto& [left, right] : before) {
        EXPECT_NEAR(left, 20 * std::log10(16000.0 / 32768) - 6.02, 0.1);
        EXPECT_NEAR(right, left, 0.01);
    }

    Move(kVolumeFaderId, 0, FaderDbToPosition(-6.0));
    Move(kPanKnobId, 1, 0.0);
    NSMControl* typed = Find(kVolumeFaderId, 2);
    NSMSetValue(typed, typed->fader.values.fromDisplay(typed, -3.0f, 1), kNotifyValue);
    EXPECT_NEAR(Shown(Find(kVolumeFaderId, 0)), -6.0, 1e-4);
    EXPECT_NEAR(Shown(typed), -3.0, 1e-4);
    EXPECT_EQ(Mix(1).mt_Pan, -32768);

    const std::vector<std::pair<double, double>> after = MixedLevels();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(after[0].first - before[0].first, Shown(Find(kVolumeFaderId, 0)), 0.1);
    EXPECT_NEAR(after[0].second - before[0].second, -6.0, 0.1);
    EXPECT_NEAR(after[2].first - before[2].first, Shown(typed), 0.1);
    EXPECT_NEAR(after[2].second - before[2].second, -3.0, 0.1);
    // Hard left: the right side falls silent and the left keeps its level.
    EXPECT_NEAR(after[1].first, before[1].first, 0.1);
    EXPECT_LT(after[1].second, -60.0);

    // +6 dB doubles the amplitude.
    Move(kVolumeFaderId, 0, 1.0);
    EXPECT_NEAR(MixedLevels()[0].first - before[0].first, 6.0, 0.1);
}

TEST_F(TrackStripControls, TheFaderSnapsToUnityAndLeavesAnAutomatedTrackAlone)
{
    Move(kVolumeFaderId, 0, FaderDbToPosition(-0.02));
    EXPECT_EQ(Mix(0).mt_Volume, kVolumeUnity);
    Move(kVolumeFaderId, 0, FaderDbToPosition(-0.05));
    EXPECT_LT(Mix(0).mt_Volume, 32501);

    Mix(1).mt_Flags |= kTrackMixAutomated;
    const int32_t changes = tones.project.pi_ChangeCount;
    Move(kVolumeFaderId, 1, FaderDbToPosition(-20));
    EXPECT_EQ(Mix(1).mt_Volume, kVolumeUnity);
    EXPECT_EQ(tones.project.pi_ChangeCount, changes); // not playing: no change

    // Read back into the strip: the fader follows the track.
    Mix(2).mt_Volume = VolumeWordForDb(-12.0);
    Mix(2).mt_Pan = PanWordForValue(0.25);
    Mix(2).mt_Flags |= kTrackMixMuted;
    MixerUpdateTrackControls(&tones.project, 2, &window);
    EXPECT_NEAR(Shown(Find(kVolumeFaderId, 2)), -12.0, 1e-3);
    EXPECT_NEAR(Find(kPanKnobId, 2)->fader.values.value, 0.25, 1e-4);
    EXPECT_EQ(Find(kMuteButtonId, 2)->stateValue, 1);
    EXPECT_EQ(Find(kSoloButtonId, 2)->stateValue, 0);
}

TEST_F(TrackStripControls, ShiftMakesMuteAndSoloExclusiveAndTheEngineFollows)
{
    Press(kMuteButtonId, 0, true);
    Press(kMuteButtonId, 1, true);
    EXPECT_EQ(MuteBits(), 0b011u);
    InjectKey(VK_SHIFT, true);
    Press(kMuteButtonId, 2, true);
    EXPECT_EQ(MuteBits(), 0b100u);
    InjectKey(VK_SHIFT, false);
    EXPECT_TRUE(tones.tracks[2]->si_Flags & SI_MUTED);
    EXPECT_FALSE(tones.tracks[0]->si_Flags & SI_MUTED);
    EXPECT_FALSE(Mix(2).mt_Flags & kTrackMixAudible);
    EXPECT_TRUE(Mix(0).mt_Flags & kTrackMixAudible);

    Press(kSoloButtonId, 1, true);
    EXPECT_TRUE(tones.tracks[0]->si_Flags & SI_TRACK_SOLO_MUTED);
    EXPECT_FALSE(tones.tracks[1]->si_Flags & SI_TRACK_SOLO_MUTED);
    EXPECT_TRUE(Mix(1).mt_Flags & kTrackMixAudible);
    EXPECT_FALSE(Mix(0).mt_Flags & kTrackMixAudible);
    const std::vector<std::pair<double, double>> soloed = MixedLevels();
    ASSERT_EQ(soloed.size(), 3u);
    EXPECT_LT(soloed[0].first, -60.0);
    EXPECT_GT(soloed[1].first, -20.0);

    ResetTrackMixBits(&tones.project, 0);
    EXPECT_EQ(MuteBits(), 0u);
    for (int32_t track = 0; track < 3; ++track) {
        EXPECT_EQ(tones.tracks[track]->si_Flags & (SI_MUTED | SI_TRACK_SOLO | SI_TRACK_SOLO_MUTED), 0u) << track;
        EXPECT_TRUE(Mix(track).mt_Flags & kTrackMixAudible) << track;
    }
}

// A plain press redraws its own track; an exclusive one (Shift, or a second
// press on a muted track within the double-click time) every track it may
// have changed.
TEST_F(TrackStripControls, AnExclusivePressRedrawsEveryTrack)
{
    static std::vector<int32_t> drawn;
    UseManualUserClock(50000);
    GetViewServices().DrawTrackInViews = [](ProjektInfo*, int32_t track) { drawn.push_back(track); };
    struct Case {
        int32_t id;
        bool shift;
        std::vector<int32_t> drawn;
    };
    for (const Case& c : {Case{kMuteButtonId, false, {1}}, Case{kMuteButtonId, true, {1, 0, 1, 2}},
                          Case{kSoloButtonId, false, {1}}, Case{kSoloButtonId, true, {1, 0, 1, 2}}}) {
        ResetTrackMixBits(&tones.project, 0);
        drawn.clear();
        InjectKey(VK_SHIFT, c.shift);
        Press(c.id, 1, true);
        InjectKey(VK_SHIFT, false);
        EXPECT_EQ(drawn, c.drawn) << c.id << " " << c.shift;
        // A second press on the same track while it is on is exclusive
        // within the double-click time, and a plain press after it.
        Press(c.id, 1, false);
        for (const DWORD later : {GetDoubleClickTime(), GetDoubleClickTime() + 1}) {
            Press(c.id, 2, true);
            drawn.clear();
            AdvanceUserClock(later);
            Press(c.id, 2, true);
            const std::vector<int32_t> expected = later <= GetDoubleClickTime() ? std::vector<int32_t>{2, 0, 1, 2}
                                                                                : std::vector<int32_t>{2};
            EXPECT_EQ(drawn, expected) << c.id << " " << later;
            AdvanceUserClock(GetDoubleClickTime() + 1);
        }
    }
}

} // namespace
