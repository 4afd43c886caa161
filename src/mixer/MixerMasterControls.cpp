/*
 * Connects the master section's faders, link button, aux knobs and reset button with the project's
 * mix settings, in both directions. The change handlers turn a control's value into a stored gain,
 * level or flag; MixerUpdateMasterControls does the reverse, so the two conversions must stay
 * exact opposites. Volumes are stored as linear gains while the faders work with positions, with
 * decibels in between. ResetWholeMix puts tracks and master back to defaults after a question,
 * then refreshes the mixer and the project's views.
 */
#include "mixer/MixerMasterControls.h"

#include "mixer/MixerFaderCurve.h"
#include "mixer/MixerMasterChain.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerScrolling.h"
#include "mixer/MixerStrips.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMPlacement.h"
#include "mixer/NSMValue.h"

#include "audio/MixerChannel.h"
#include "audiofx/AudioEffect.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "core/ResourceString.h"
#include "listeners/ListenerEvents.h"
#include "listeners/MusicServices.h"
#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "model/records/ModelRecords.h"

#include <cmath>
#include <iterator>

namespace {

constexpr UINT kResetQuestion = 767;
constexpr UINT kYesButton = 2597;
constexpr UINT kNoButton = 1583;
constexpr int32_t kMasterVolumeChanged = 2; // the value of the audio settings event
// What the reset takes from the master flags: the chain touched from the
// mixer, and marks of the engine's master section.
constexpr uint32_t kMasterFlagsReset = MIX_MASTER_PLUGINS_ON | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x800000 |
                                       0x1000000;
// The link mode that moves the members by the same amount.
constexpr uint32_t kMasterLinkMode = 4;

void LinkMasterFaders(NSMControl* root, bool linked)
{
    // With a null root the search is skipped and nothing happens. Group 0 with mode 0 takes a
    // fader out of its link.
    for (int i = 0; i < 2; ++i)
        if (NSMControl* fader = root ? NSMFindControl(root, kMasterFaderId, kNoTrack, i) : nullptr)
            NSMSetLinkGroup(fader, linked ? kMasterLinkGroup : 0, linked ? kMasterLinkMode : 0);
}

// Every effect of the master's effect list back to its default settings.
void ResetMasterEffects(ProjektInfo* project)
{
    int32_t* count = nullptr;
    // Delivers the address of the effect array and, through count, the address of its length; both
    // can be missing.
    void*** effects = GetProjectMixerEffectArray(project, &count, false);
    if (!effects || !*effects || !count)
        return;
    EnterEngineEffectLock(); // the output may be mixing through them
    // Entries may be null and are passed over. The loop has no early exit, so the lock is always
    // released below.
    for (int32_t i = 0; i < *count; ++i)
        if (auto* effect = static_cast<CAudioEffect*>((*effects)[i]))
            effect->Reset();
    LeaveEngineEffectLock();
}

} // namespace

void SetupMasterFader(NSMControl* fader)
{
    NSMFaderValues& values = fader->fader.values;
    // Value and default are set together, so a new fader stands where a return to its default
    // would put it.
    values.value = values.defaultValue = FaderDbToPosition(kMasterDefaultDb);
    values.toDisplay = values.fromDisplay = VolumeFaderConvert;
    values.formatText = VolumeFaderText;
    fader->style |= kStyleSpinEntry;
    fader->onValue = MasterFaderChanged;
}

void SetupMasterLinkButton(NSMControl* button) { button->onValue = MasterLinkChanged; }

void SetupMasterAuxKnob(NSMControl* knob)
{
    NSMFaderValues& values = knob->fader.values;
    // The middle of the knob stands for a return level of 1.0, because MasterAuxKnobChanged stores
    // twice the knob's value.
    values.value = values.defaultValue = 0.5;
    values.toDisplay = values.fromDisplay = AuxKnobConvert;
    values.formatText = AuxKnobText;
    knob->onValue = MasterAuxKnobChanged;
}

void SetupStereoResetButton(NSMControl* button) { button->onValue = StereoResetPressed; }

void SetupMasterAuxChainButton(NSMControl* button) { button->onValue = MasterAuxChainChanged; }

int MasterFaderChanged(NSMControl*, void* owner, int32_t, int32_t subIndex, float value)
{
    MixSettings* settings = OwnerMixSettings(owner);
    if (!settings || subIndex < 0 || subIndex > 1)
        return 0;
    auto* project = static_cast<ProjektInfo*>(owner);
    // Position to decibels to linear gain: 0 dB is stored as 1.0 and -20 dB as 0.1.
    settings->masterVolume[subIndex] = static_cast<float>(std::pow(10.0, FaderPositionToDb(value) / 20.0));
    MarkProjectChanged(project);
    // Sent after the new volume is stored, so a listener that reads the settings finds the current
    // value.
    NotifyProjectEvent(project, nullptr, ProjectEvent::AudioSettingsChanged, kMasterVolumeChanged);
    return 1;
}

int MasterLinkChanged(NSMControl* control, void* owner, int32_t, int32_t, float value)
{
    MixSettings* settings = OwnerMixSettings(owner);
    if (!settings)
        return 0;
    const bool linked = value != 0.0f;
    // The flag keeps the choice in the settings; the call below applies it to the fader controls.
    // MixerUpdateMasterControls restores the link from this flag.
    settings->flags = linked ? settings->flags | MIX_MASTER_FADERS_LINKED : settings->flags & ~MIX_MASTER_FADERS_LINKED;
    LinkMasterFaders(control->window, linked);
    return 1;
}

int MasterAuxKnobChanged(NSMControl* control, void* owner, int32_t, int32_t subIndex, float value)
{
    MixSettings* settings = OwnerMixSettings(owner);
    if (!settings || subIndex < 0 || subIndex > 1)
        return 0;
    // The knob's 0 to 1 becomes a level of 0 to 2, so 0.25 is stored as 0.5.
    // MixerUpdateMasterControls divides by 2 again.
    settings->returnLevel[subIndex] = 2.0f * value;
    MixerCheckAuxReturns(static_cast<ProjektInfo*>(owner), control->window);
    MarkProjectChanged(static_cast<ProjektInfo*>(owner));
    return 1;
}

int MasterAuxChainChanged(NSMControl* control, void* owner, int32_t, int32_t subIndex, float value)
{
    MixSettings* settings = OwnerMixSettings(owner);
    if (!settings || subIndex < 0 || subIndex > 1)
        return 0;
    auto* project = static_cast<ProjektInfo*>(owner);
    const uint32_t external = subIndex == 0 ? MIX_AUX0_EXTERNAL : MIX_AUX1_EXTERNAL;
    if (value != 0.0f && (settings->flags & external)) {
        // A bus routed outside while it plays stays there; otherwise
        // switching it on takes it back from outside.
        NSMSetWindowValueById(control->window, kMasterAuxExtButtonId, kNoTrack, subIndex, 0.0, 0);
        if (IsPlaying(project, 0))
            return 1;
        settings->flags &= ~external;
    }
    // Each bus has its own active bit, so switching one leaves the other alone.
    const uint32_t active = subIndex == 0 ? MIX_RETURN0_ON : MIX_RETURN1_ON;
    settings->flags = value >= 0.5f ? settings->flags | active : settings->flags & ~active;
    MixerUpdateMasterAuxCaptions(project, control->window);
    MarkProjectChanged(project);
    return 1;
}

int StereoResetPressed(NSMControl* control, void* owner, int32_t, int32_t, float)
{
    ResetWholeMix(static_cast<ProjektInfo*>(owner), control->window);
    return 1;
}

void MixerUpdateMasterControls(ProjektInfo* project, NSMControl* root)
{
    const MixSettings* settings = GetMixSettingsOf(project, 0);
    if (!settings || !root)
        return;
    for (int i = 0; i < 2; ++i) {
        const float gain = settings->masterVolume[i];
        // Zero has no logarithm, so a silent master goes to the fader's bottom. A gain of 0.1
        // gives -20 dB.
        const double dB = gain > 0 ? 20.0 * std::log10(gain) : kFaderBottomDb;
        NSMSetWindowValueById(root, kMasterFaderId, -1, i, FaderDbToPosition(dB), 0);
        NSMSetWindowValueById(root, kMasterAuxKnobId, -1, i, settings->returnLevel[i] / 2.0, 0);
    }
    const bool linked = settings->flags & MIX_MASTER_FADERS_LINKED;
    NSMSetWindowValueById(root, kMasterLinkButtonId, -1, -1, linked ? 1.0 : 0.0, 0);
    // Sets the link on the faders themselves; the line above only changes what the button shows.
    LinkMasterFaders(root, linked);
}

void MixerUpdateMasterFaders(ProjektInfo* project)
{
    GetMusicServices().SyncSmartPreviewProject(project);
    // If the project has no mixer root, the update returns without touching a control.
    MixerUpdateMasterControls(project, GetProjectMixerRoot(project, kAnyMixerKey));
}

bool ResetWholeMix(ProjektInfo* project, NSMControl* root)
{
    MixSettings* settings = GetMixSettingsOf(project, 0);
    // The question is asked only when there are settings to reset. An answer other than 1 leaves
    // the mix as it was, and the caller gets false.
    if (!settings ||
        GetRequesterServices().AskTwoButtons(LoadStringChecked(kResetQuestion).c_str(), kYesButton, kNoButton) != 1)
        return false;
    // Clears mute and solo for the project before the loop, which itself does not touch these two
    // bits.
    ClearMuteSoloBits(project, kTrackMixMuted | kTrackMixSoloed);
    for (int32_t i = 0; SampleInfo* track = GetArrangementTrack(project, i); ++i) {
        // A track without a mix record is skipped, but it still counts for the even and odd
        // places.
        MixTrack* mix = GetMixTrackPtr(project, i);
        if (!mix)
            continue;
        mix->mt_Volume = kVolumeUnity;
        // A mono track sits hard left on even and hard right on odd places,
        // linked with its neighbour; stereo tracks in the middle.
        const bool mono = track->si_Channels == 1;
        if (mono) {
            // The two ends of the signed 16-bit range: mono tracks at places 0 and 1 get -32768
            // and 32767.
            mix->mt_Pan = i % 2 == 0 ? -32768 : 32767;
            mix->mt_Flags |= kTrackMixLinked;
        } else {
            mix->mt_Pan = 0;
            mix->mt_Flags &= ~kTrackMixLinked;
        }
        // A pair's link button is addressed by its odd track, so tracks 0 and 1 share the one at
        // 1.
        if (i % 2 == 1)
            NSMSetWindowValueById(root, kTrackLinkButtonId, i, -1, mono ? 1.0 : 0.0, 0);
        InitEqBands(mix->mt_Bands, 4);
    }
    // Has to follow the clearing of the mute and solo bits, from which audibility results.
    MixerRefreshAudibleStates(project);
    const float masterGain = static_cast<float>(std::pow(10.0, kMasterDefaultDb / 20.0));
    settings->masterVolume[0] = settings->masterVolume[1] = masterGain;
    // The link bit is set first and the mask applied after it, so a bit in both would end up off;
    // the mask must not contain the link bit.
    settings->flags = (settings->flags | MIX_MASTER_FADERS_LINKED) & ~kMasterFlagsReset;
    // Level 1.0 corresponds to the aux knobs' middle position, 0.5.
    settings->returnLevel[0] = settings->returnLevel[1] = 1.0f;
    InitEqBands(settings->bands, static_cast<int>(std::size(settings->bands)));
    // The effects are separate objects, so resetting the settings above does not reach them.
    ResetMasterEffects(project);
    NSMSetWindowValueById(root, kEqOnIndicatorId, kNoTrack, -1, 0.0, 0);
    // The root is used again right after this call, so the rebuild has to leave that object alive.
    MixerRebuildProject(project);
    // Only a window that has a strip area gets its strips laid out.
    if (NSMFindControl(root, kStripAreaId, -1, -1))
        LayOutMixerStrips(root);
    MarkProjectChanged(project);
    // Comes last, so the views are refreshed from the finished reset.
    GetViewServices().RefreshProjectViews(project, 0);
    return true;
}
