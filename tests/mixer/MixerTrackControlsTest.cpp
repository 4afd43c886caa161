// The track strip's controls on a real arrangement: faders, knobs and typed
// values write what the engine mixes, measured in a mixdown with numpy;
// the 0 dB snap, automated tracks, exclusive mute and solo; mute and solo go
// through the arranger's switches, which the project file keeps (read back
// by an independent reader and by the loader).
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
#include "listeners/MixerServices.h"
#include "listeners/ViewServices.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "model/Projekt.h"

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
    uint32_t MuteBits() { return MixBits(kTrackMixMuted); }
    // One bit per track: the tracks whose mix flags have the bit.
    uint32_t MixBits(uint32_t bit)
    {
        uint32_t bits = 0;
        for (int32_t track = 0; track < 3; ++track)
            bits |= (Mix(track).mt_Flags & bit) ? 1u << track : 0;
        return bits;
    }
    // One bit per track: the tracks whose arranger switch is set.
    uint32_t Switches(uint32_t bit)
    {
        uint32_t bits = 0;
        for (int32_t track = 0; track < 3; ++track)
            bits |= (tones.tracks[track]->si_TrackFlags2 & bit) ? 1u << track : 0;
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

// Each press sets the arranger's switch (the state the project file saves)
// and counts a change; the mixer's bit follows the switch.
TEST_F(TrackStripControls, MuteAndSoloPressesSetTheArrangersSwitchesAndCountAChange)
{
    struct Case {
        const char* what;
        int32_t id;
        int32_t track;
        bool shift;
        bool on;
        uint32_t mutes, solos; // one bit per track
    } cases[] = {
        {"mute 0", kMuteButtonId, 0, false, true, 0b001, 0},
        {"mute 2 too", kMuteButtonId, 2, false, true, 0b101, 0},
        {"mute 1 alone", kMuteButtonId, 1, true, true, 0b010, 0},
        {"unmute 1", kMuteButtonId, 1, false, false, 0, 0},
        {"solo 2", kSoloButtonId, 2, false, true, 0, 0b100},
        {"solo 0 too", kSoloButtonId, 0, false, true, 0, 0b101},
        {"solo 1 alone", kSoloButtonId, 1, true, true, 0, 0b010},
    };
    UseManualUserClock(50000);
    int32_t changes = tones.project.pi_ChangeCount;
    for (const Case& c : cases) {
        InjectKey(VK_SHIFT, c.shift);
        Press(c.id, c.track, c.on);
        InjectKey(VK_SHIFT, false);
        EXPECT_EQ(Switches(TRACK_SWITCH_MUTE), c.mutes) << c.what;
        EXPECT_EQ(Switches(TRACK_SWITCH_SOLO), c.solos) << c.what;
        EXPECT_EQ(MixBits(kTrackMixMuted), c.mutes) << c.what;
        EXPECT_EQ(MixBits(kTrackMixSoloed), c.solos) << c.what;
        AdvanceUserClock(GetDoubleClickTime() + 1); // no double press
        EXPECT_EQ(tones.project.pi_ChangeCount, ++changes) << c.what;
    }
    // The reset clears the switches with the bits.
    Press(kMuteButtonId, 0, true);
    ResetTrackMixBits(&tones.project, 0);
    EXPECT_EQ(Switches(TRACK_SWITCH_MUTE | TRACK_SWITCH_SOLO), 0u);
}

// A mute and a solo set in the mixer are saved with the project and come
// back into the mixer when it is loaded.
TEST_F(TrackStripControls, AMuteAndASoloSetInTheMixerAreSavedAndLoadedBack)
{
    Press(kMuteButtonId, 1, true);
    Press(kSoloButtonId, 2, true);
    const std::string path = temp / "muted.mvm";
    // The program's track writers and readers.
    struct FileServices {
        FileServices() { InstallProjectFileServices(); }
        ~FileServices() { RemoveProjectFileServices(); }
    } fileServices;
    ASSERT_TRUE(SaveProjectFile(&tones.project, path.c_str(), true, SAVE_NO_OBJECTS));
    const auto read = tev::test::RunPythonScript("mixer/track_switches.py", {path});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // Flags 2 holds the switches; flags 1 mirrors them into bits 0x2 and 0x4
    // beside the play flags (0x1 muted, 0x4 solo, 0x10 silenced by a solo).
    EXPECT_NE(read.output.find("track 0 flags1=0x10 flags2=0x00\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("track 1 flags1=0x13 flags2=0x01\n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("track 2 flags1=0x04 flags2=0x04\n"), std::string::npos) << read.output;

    ProjektInfo* again = LoadRiffProjectFromPath(path.c_str(), 0);
    ASSERT_NE(again, nullptr);
    for (int32_t track = 0; track < 3; ++track) {
        const MixTrack* mix = GetMixTrackPtr(again, track);
        ASSERT_NE(mix, nullptr) << track;
        EXPECT_EQ((mix->mt_Flags & kTrackMixMuted) != 0, track == 1) << track;
        EXPECT_EQ((mix->mt_Flags & kTrackMixSoloed) != 0, track == 2) << track;
    }
    DeleteProjekt(again);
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
