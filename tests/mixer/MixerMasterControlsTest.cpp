// The master section on a real arrangement: the faders set the gains the
// mixdown plays (measured with numpy), linked faders move together, and the
// reset changes nothing unless the question is answered yes.
#include "MixerSkinFixture.h"
#include "TestSupport.h"
#include "ToneArrangement.h"

#include "mixer/MixerFaderCurve.h"
#include "mixer/MixerMasterControls.h"
#include "mixer/MixerStartup.h"
#include "mixer/ProjectMixer.h"
#include "mixer/MixerStrips.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMValue.h"

#include "audiofx/AudioEffect.h"
#include "audiofx/AudioFXSlots.h"
#include "audio/MixKernels.h"
#include "audio/Mixdown.h"
#include "audio/RequesterServices.h"

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the master section through its controls and checks the result in the mix settings, in the
// controls and in the sound of a rendered file. The fixture sets up faders and a link button under
// a plain window, which is enough for moving and linking. The reset also rebuilds a mixer's
// controls, so those tests use a complete project mixer that ProjectMixer creates on first use.
// The yes/no question is answered by a stub that returns g_answer and counts its calls.
int g_answer = 1;
int g_asked = 0;

class MasterSection : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        BuildDitherTable(1, 0.0);
        // Only the counter starts afresh for each test; g_answer keeps its last value, so a test
        // that resets the mix sets it first.
        g_asked = 0;
        // The lambda captures nothing, which is why the answer and the count are globals and not
        // fixture members.
        GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) {
            ++g_asked;
            return g_answer;
        };
        NSMInitControl(&window, kControlWindow, 0, 0, 400, 300);
        // The setup calls below are given a control and no project; the project hangs on the
        // window's root, so it is put there first.
        window.root.ownerKind = 1;
        window.root.owner = &tones.project;
        tones.AddTone(0, 0, 24000, 500.0, 16000.0);
        // The second track becomes mono and the first stays stereo, a difference the reset test
        // relies on for links and pan.
        tones.tracks[1]->si_Channels = 1;
        for (int i = 0; i < 2; ++i) {
            // The two master faders share one id and differ by sub-index, 0 for left and 1 for
            // right, while the volume faders differ by track.
            faders[i] = Make(kControlFader, kMasterFaderId, kNoTrack, i);
            SetupMasterFader(faders[i]);
            trackFaders[i] = Make(kControlFader, kVolumeFaderId, i, 0);
            SetupVolumeFader(trackFaders[i]);
        }
        link = Make(kControlButton, kMasterLinkButtonId, kNoTrack, 0);
        SetupMasterLinkButton(link);
    }
    void TearDown() override
    {
        GetRequesterServices().AskTwoButtons = nullptr;
        NSMFreeControl(&window);
        // The project mixer exists only if a test asked for it, and it is deleted before the mixer
        // module is shut down.
        if (mixer) {
            DeleteProjectMixer(&tones.project, true);
            MixerExit();
        }
        MixerSkinFixture::TearDown();
    }
    // The project's own mixer, whose values the reset rebuilds.
    NSMControl* ProjectMixer()
    {
        if (!mixer) {
            MixerInit();
            mixer = CreateProjectMixer(&tones.project, kAnyMixerKey);
        }
        return mixer;
    }
    NSMControl* InMixer(int32_t id, int32_t track, int32_t subIndex = -1)
    {
        return NSMFindControl(ProjectMixer(), id, track, subIndex);
    }
    NSMControl* Make(int32_t type, int32_t id, int32_t track, int32_t subIndex)
    {
        return MakeMixerControl(&window, type, id, track, subIndex);
    }
    void Move(NSMControl* fader, double dB)
    {
        // Linked faders move relative to these recorded positions, so they are taken afresh before
        // each move; with old ones the step would be measured from an earlier place.
        NSMTakeReferenceValues(&window, kMasterLinkGroup, false);
        NSMSetValue(fader, FaderDbToPosition(dB), kNotifyValue | kNotifyPropagate);
    }
    double Shown(NSMControl* fader) { return FaderPositionToDb(fader->fader.values.value); }
    // Left and right RMS in dBFS of the tone's stretch.
    std::pair<double, double> Level()
    {
        const std::string path = temp / "mix.wav";
        // The function returns a value, and gtest's ASSERT macros work only in void functions,
        // hence the EXPECT.
        EXPECT_EQ(MixdownToWaveFile(&tones.project, path.c_str(), 24000, false, -1), 1);
        // The measured stretch leaves out the first and last 1000 of the 24000 samples, so the
        // edges of the tone do not affect the level.
        std::istringstream report(tev::test::RunPythonScript("mixer/segment_levels.py", {path, "1000:23000"}).output);
        double left = 0, right = 0;
        report >> left >> right;
        return {left, right};
    }

    ToneArrangement tones{2, 48000, 24000};
    NSMControl window{};
    NSMControl* faders[2] = {};
    NSMControl* trackFaders[2] = {};
    NSMControl* link = nullptr;
    NSMControl* mixer = nullptr;
    tev::test::TempDir temp;
};

TEST_F(MasterSection, TheFadersSetTheMasterGainsTheMixdownPlays)
{
    const auto [left, right] = Level();
    Move(faders[0], -12.0);
    EXPECT_NEAR(GetMixSettingsOf(&tones.project, 0)->masterVolume[0], std::pow(10.0, -0.6), 1e-4);
    const auto [quieter, same] = Level();
    // The master starts at −6 dB, so moving it to −12 dB lowers the left channel by 6 dB.
    EXPECT_NEAR(quieter - left, -6.0, 0.1);
    EXPECT_NEAR(same, right, 0.01); // unlinked: the right fader stays

    NSMSetValue(link, 1.0, kNotifyValue);
    EXPECT_TRUE(GetMixSettingsOf(&tones.project, 0)->flags & MIX_MASTER_FADERS_LINKED);
    Move(faders[0], -9.0); // 3 dB up: the linked fader follows by the same amount
    // The link keeps the step in fader position, not in dB. The curve is not linear in dB, so the
    // expected level comes from adding the positional step from −12 to −9 to the position of −6.
    EXPECT_NEAR(Shown(faders[1]),
                FaderPositionToDb(FaderDbToPosition(-6.0) + FaderDbToPosition(-9.0) - FaderDbToPosition(-12.0)), 1e-3);
    EXPECT_GT(Shown(faders[1]), -6.0);

    NSMSetValue(link, 0.0, kNotifyValue);
    const double before = Shown(faders[1]);
    Move(faders[0], -20.0);
    EXPECT_EQ(Shown(faders[1]), before);
}

TEST_F(MasterSection, TheResetChangesNothingUnlessAnsweredYes)
{
    NSMSetValue(trackFaders[0], FaderDbToPosition(-10.0), kNotifyValue);
    SetTrackMixBit(&tones.project, 1, kTrackMixMuted, true, false);
    Move(faders[1], -20.0);
    // A copy, because the pointer would show whatever the reset writes to the live settings.
    const MixSettings saved = *GetMixSettingsOf(&tones.project, 0);
    const int32_t volume = GetMixTrackPtr(&tones.project, 0)->mt_Volume;

    // Any change after this answer would be an error: the call has to report false after asking
    // exactly once.
    g_answer = 2;
    EXPECT_FALSE(ResetWholeMix(&tones.project, &window));
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(GetMixTrackPtr(&tones.project, 0)->mt_Volume, volume);
    EXPECT_TRUE(GetMixTrackPtr(&tones.project, 1)->mt_Flags & kTrackMixMuted);
    EXPECT_EQ(GetMixSettingsOf(&tones.project, 0)->masterVolume[1], saved.masterVolume[1]);

    // Adds more settings for the reset to undo; the volume, mute and master level changed above
    // are still in place after the refusal.
    GetMixTrackPtr(&tones.project, 0)->mt_Flags |= kTrackMixLinked;
    GetMixSettingsOf(&tones.project, 0)->flags |= MIX_MASTER_PLUGINS_ON;
    GetMixSettingsOf(&tones.project, 0)->bands[1].gain = 6.0f;
    g_answer = 1;
    ASSERT_NE(ProjectMixer(), nullptr);
    // The accepted reset gets the project mixer, because the checks at the end read its rebuilt
    // controls as well as the stored values.
    EXPECT_TRUE(ResetWholeMix(&tones.project, ProjectMixer()));
    EXPECT_FALSE(GetMixTrackPtr(&tones.project, 0)->mt_Flags & kTrackMixLinked) << "a stereo track stands alone";
    EXPECT_TRUE(GetMixTrackPtr(&tones.project, 1)->mt_Flags & kTrackMixLinked) << "a mono one pairs";
    EXPECT_FALSE(GetMixSettingsOf(&tones.project, 0)->flags & MIX_MASTER_PLUGINS_ON);
    EXPECT_EQ(GetMixSettingsOf(&tones.project, 0)->bands[1].gain, 0.0f);
    EXPECT_EQ(GetMixTrackPtr(&tones.project, 0)->mt_Volume, kVolumeUnity);
    EXPECT_EQ(GetMixTrackPtr(&tones.project, 0)->mt_Pan, 0);
    EXPECT_FALSE(GetMixTrackPtr(&tones.project, 1)->mt_Flags & kTrackMixMuted);
    EXPECT_EQ(GetMixTrackPtr(&tones.project, 1)->mt_Pan, 32767); // a mono track on an odd place
    // 10^−0.3 is about 0.501, the −6 dB default of the master, whereas the track volumes return to
    // 0 dB.
    EXPECT_NEAR(GetMixSettingsOf(&tones.project, 0)->masterVolume[1], std::pow(10.0, -0.3), 1e-4);
    EXPECT_NEAR(Shown(InMixer(kMasterFaderId, kNoTrack, 1)), -6.0, 1e-3);
    EXPECT_NEAR(Shown(InMixer(kVolumeFaderId, 0)), 0.0, 1e-3);
    EXPECT_EQ(InMixer(kMuteButtonId, 1)->stateValue, 0);
    // The reset leaves the master faders linked, so both the button's state and the fader's link
    // group must show it.
    EXPECT_EQ(InMixer(kMasterLinkButtonId, kNoTrack)->stateValue, 1);
    EXPECT_EQ(InMixer(kMasterFaderId, kNoTrack, 0)->linkGroup, kMasterLinkGroup);
}

// The reset takes every effect of the master's effect slots back to its
// defaults; the rebuild after it shows the master EQ on unless it is
// bypassed.
TEST_F(MasterSection, TheResetTakesTheMasterEffectsBackToTheirDefaults)
{
    InitMasterAudioFX(&tones.project);
    ASSERT_NE(tones.project.pi_AudioFX, nullptr);
    std::vector<std::pair<CAudioEffect*, float>> changed; // each effect's first parameter and its default
    for (int32_t slot = 0; slot < tones.project.pi_AudioFXCount; ++slot) {
        // A slot may be empty; the loop condition tests the pointer, so an empty slot is passed
        // over.
        auto* chain = static_cast<CAudioEffect*>(tones.project.pi_AudioFX[slot]);
        for (int i = 0; chain && i < chain->GetEffectCount(); ++i) {
            CAudioEffect* effect = chain->GetEffectAt(i);
            float low = 0, high = 0, initial = 0;
            if (!effect || effect->GetParameterCount() == 0 || !effect->GetParameterRange(0, &low, &high, &initial))
                continue;
            // Picks an end of the range that differs from the default: a default equal to the top
            // gets the bottom, all others get the top.
            effect->SetParameterValue(0, initial == high ? low : high);
            // Without a real change here, the comparison after the reset would pass and prove
            // nothing.
            ASSERT_NE(effect->GetParameterValue(0), initial);
            changed.emplace_back(effect, initial);
        }
    }
    ASSERT_FALSE(changed.empty()) << "the master slots hold effects with parameters";
    NSMControl* eqOn = InMixer(kEqOnIndicatorId, kNoTrack);
    ASSERT_NE(eqOn, nullptr);
    g_answer = 1;
    for (const bool bypassed : {false, true}) {
        MixSettings* settings = GetMixSettingsOf(&tones.project, 0);
        settings->flags = bypassed ? settings->flags | MIX_EQ_BYPASSED : settings->flags & ~MIX_EQ_BYPASSED;
        // Puts the indicator in the opposite of the expected state, 1 when bypassed and 0 when
        // not, and sends no notification, so that only the reset can bring it right.
        NSMSetValue(eqOn, bypassed ? 1.0 : 0.0, 0);
        EXPECT_TRUE(ResetWholeMix(&tones.project, ProjectMixer()));
        EXPECT_EQ(eqOn->stateValue, bypassed ? 0 : 1) << bypassed;
    }
    // Both resets have run by now, so the second must also have left the restored defaults alone.
    for (const auto& [effect, initial] : changed)
        EXPECT_EQ(effect->GetParameterValue(0), initial) << effect->GetEffectName();
    // Comes last because the list above still points into these effects.
    FreeMasterAudioFX(&tones.project);
}

} // namespace
