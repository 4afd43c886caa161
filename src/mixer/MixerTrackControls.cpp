/*
 * Carries values between a strip's controls and the track records, in both directions. A moved
 * control runs its change callback, which converts the control value to the track's stored form
 * and marks the project changed. MixerUpdateTrackControls does the reverse without notification.
 * Mute and solo take a longer way: the press goes to the arranger through the view services,
 * SetTrackMixBit sets the bit, and MixerRefreshAudibleStates then derives the audible bit and the
 * engine's flags for all mix tracks. Code that changes a mute or solo bit directly has to run that
 * refresh afterwards.
 */
#include "mixer/MixerTrackControls.h"

#include "mixer/MixerFaderCurve.h"
#include "mixer/MixerProjects.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMValue.h"
#include "mixer/MixerState.h"
#include "mixer/MixerStrips.h"
#include "mixer/ProjectMixer.h"

#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "listeners/MixerServices.h"
#include "listeners/ViewServices.h"
#include "model/Curves.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"

#include <cstdio>

// The flag values are defined in two places, and the build stops if they drift apart.
static_assert(kTrackMixMuted == TRACK_MIX_MUTED && kTrackMixSoloed == TRACK_MIX_SOLO);

namespace {

// The objects' curves of the two aux sends.
constexpr int32_t kAux1CurveId = 4;
constexpr int32_t kAux2CurveId = 5;
// A control's link flag: it keeps out of the groups the arranger asks for.
constexpr uint32_t kLinkKeepsOut = 0x10;

MixTrack* TrackOf(void* owner, int32_t track)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    return GetArrangementTrack(project, track) ? GetMixTrackPtr(project, track) : nullptr;
}

// Walks the indices from 0 to the first one without an arrangement track, and skips tracks that
// have no mix track. The visitor cannot end the walk early; it has to ignore the remaining calls
// itself, as IsAuxBusUsed does.
template <typename Visit>
void ForEachMixTrack(ProjektInfo* project, Visit visit)
{
    for (int32_t i = 0; SampleInfo* track = GetArrangementTrack(project, i); ++i)
        if (MixTrack* mix = GetMixTrackPtr(project, i))
            visit(i, track, mix);
}

// Direction 0 turns the knob's value into the displayed number; any other direction turns a typed
// number back into a knob value.
double PanConvert(NSMControl*, float value, int direction)
{
    return direction == 0 ? PanValueToDisplay(value) : PanValueForTyped(value);
}

void PanText(NSMControl* control, char* text, size_t size) { FormatPanText(control->fader.values.value, text, size); }

// The start value is also the default value. One conversion serves both directions, and because
// both pointers are set, the value entry shows display units with one decimal and converts the
// typed number back. kStyleSpinEntry gives that entry its spin edit.
void SetupKnobValues(NSMControl* control, double value, NSMConvertCallback convert, NSMFormatCallback format)
{
    NSMFaderValues& values = control->fader.values;
    values.value = values.defaultValue = value;
    values.toDisplay = values.fromDisplay = convert;
    values.formatText = format;
    control->style |= kStyleSpinEntry;
}

// The last mute or solo press, for the double press that makes it exclusive.
struct LastPress {
    // Starts at -1 so that a first press on track 0 is not taken for the second half of a double
    // press.
    int32_t track = -1;
    uint32_t time = 0;
};

int MixButtonChanged(LastPress& last, uint32_t bit, void* owner, int32_t track, float value)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    MixTrack* mix = TrackOf(owner, track);
    if (!mix)
        return 0;
    const uint32_t now = GetUserClockTime(); // the clock the clicks are timed on
    // Needs the same track, the bit still on and a short enough gap. With a double-click time of
    // 500 ms, presses at 1000 and 1300 count as double and presses at 1000 and 1600 do not. The
    // unsigned difference stays right when the clock wraps.
    const bool doublePress = last.track == track && (mix->mt_Flags & bit) && now - last.time <= GetDoubleClickTime();
    const bool exclusive = (GetKeyState(VK_SHIFT) & 0x8000) || doublePress;
    // The arranger's routine keeps the switch the project file saves and
    // counts the change; it sets the mix bit through SetTrackMixBit.
    const int on = doublePress || value >= 0.5f ? 1 : 0;
    if (bit == kTrackMixMuted)
        GetViewServices().SetTrackMute(project, track, exclusive, on, false);
    else
        GetViewServices().SetTrackSolo(project, track, exclusive, on, false);
    // An exclusive press changed the other tracks too.
    if (exclusive)
        ForEachMixTrack(project,
                        [&](int32_t i, SampleInfo*, MixTrack*) { GetViewServices().DrawTrackInViews(project, i); });
    // Recorded after each handled press, so a third quick press is measured from the second.
    last = {track, now};
    return 1;
}

// Kept apart for mute and solo, so that a quick mute followed by a solo on the same track is no
// double press.
LastPress g_lastMute, g_lastSolo;

int MakeTrackCurrentPressed(NSMControl*, void* owner, int32_t track, int32_t, float)
{
    MakeTrackCurrent(static_cast<ProjektInfo*>(owner), track);
    return 1;
}

// The track views are redrawn once when the control is let go, not at each step of a drag.
int RedrawTrackOnRelease(NSMControl*, void* owner, int32_t track, int32_t, float)
{
    GetViewServices().DrawTrackInViews(static_cast<ProjektInfo*>(owner), track);
    return 1;
}

} // namespace

double VolumeFaderConvert(NSMControl*, float value, int direction)
{
    return direction == 0 ? FaderPositionToDb(value) : FaderDbToPosition(value);
}

void VolumeFaderText(NSMControl* control, char* text, size_t size)
{
    FormatVolumeText(FaderPositionToDb(control->fader.values.value), text, size);
}

double AuxKnobConvert(NSMControl*, float value, int direction)
{
    return direction == 0 ? AuxValueToDisplay(value) : AuxValueForTyped(value);
}

void AuxKnobText(NSMControl* control, char* text, size_t size)
{
    FormatAuxText(control->fader.values.value, text, size);
}

void SetupVolumeFader(NSMControl* fader)
{
    // The fader holds a position, not decibels, so its 0 dB default has to be converted first.
    SetupKnobValues(fader, FaderDbToPosition(0), VolumeFaderConvert, VolumeFaderText);
    fader->onValue = VolumeFaderChanged;
    fader->onRelease = RedrawTrackOnRelease;
}

void SetupPanKnob(NSMControl* knob)
{
    SetupKnobValues(knob, 0.5, PanConvert, PanText);
    knob->onValue = PanKnobChanged;
    knob->onRelease = RedrawTrackOnRelease;
}

void SetupAuxKnob(NSMControl* knob)
{
    SetupKnobValues(knob, 0, AuxKnobConvert, AuxKnobText);
    knob->colours[1] = GetMixerState().colours.grayedPeak; // the mark of a send that is up
    knob->onValue = AuxKnobChanged;
}

void SetupMuteButton(NSMControl* button)
{
    button->onValue = MuteButtonChanged;
    button->onRightClick = MakeTrackCurrentPressed;
}

void SetupSoloButton(NSMControl* button)
{
    button->onValue = SoloButtonChanged;
    button->onRightClick = MakeTrackCurrentPressed;
}

// The curves own an automated track's volume and pan: a move only lights
// the project's indicator.
void ShowAutomationMoved(NSMControl* control)
{
    NSMSetWindowValueById(control->window, kAutomationMovedIndicatorId, kNoTrack, -1, 1.0, 0);
}

// Writes the volume only for a track without automation. For an automated one it leaves mt_Volume
// alone, whether or not the project plays.
int VolumeFaderChanged(NSMControl* control, void* owner, int32_t track, int32_t, float value)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    MixTrack* mix = TrackOf(owner, track);
    if (!mix)
        return 0;
    if (mix->mt_Flags & kTrackMixAutomated) {
        ShowAutomationMoved(control);
        // A move only counts while it plays.
        if (IsPlaying(project, 0))
            MarkProjectChanged(project);
        return 1;
    }
    // Position to decibels to the stored volume word; MixerUpdateTrackControls goes the same way
    // back, so the two chains have to stay inverse to each other.
    mix->mt_Volume = VolumeWordForDb(FaderPositionToDb(value));
    MarkProjectChanged(project);
    return 1;
}

int PanKnobChanged(NSMControl* control, void* owner, int32_t track, int32_t, float value)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    MixTrack* mix = TrackOf(owner, track);
    if (!mix)
        return 0;
    // Unlike the volume, the pan of an automated track is still written while the project is
    // stopped; only during playback does the move just light the indicator.
    if ((mix->mt_Flags & kTrackMixAutomated) && IsPlaying(project, 0))
        ShowAutomationMoved(control);
    else
        mix->mt_Pan = PanWordForValue(value);
    MarkProjectChanged(project);
    return 1;
}

int AuxKnobChanged(NSMControl*, void* owner, int32_t track, int32_t subIndex, float value)
{
    auto* project = static_cast<ProjektInfo*>(owner);
    SampleInfo* t = GetArrangementTrack(project, track);
    // The sub-index picks the aux send and indexes sendLevel directly, so anything but 0 or 1 is
    // turned away here.
    if (!t || subIndex < 0 || subIndex > 1)
        return 0;
    GetTrackMixState(t)->sendLevel[subIndex] = AuxSendWordForValue(value);
    // Has to follow the store, since the check reads the send levels to decide whether a bus is in
    // use.
    MixerCheckAuxReturns(project, GetProjectMixerRoot(project, kAnyMixerKey));
    MarkProjectChanged(project);
    return 1;
}

int MuteButtonChanged(NSMControl*, void* owner, int32_t track, int32_t, float value)
{
    return MixButtonChanged(g_lastMute, kTrackMixMuted, owner, track, value);
}

int SoloButtonChanged(NSMControl*, void* owner, int32_t track, int32_t, float value)
{
    return MixButtonChanged(g_lastSolo, kTrackMixSoloed, owner, track, value);
}

void MixerUpdateTrackControls(ProjektInfo* project, int32_t track, NSMControl* root)
{
    SampleInfo* t = GetArrangementTrack(project, track);
    MixTrack* mix = t ? GetMixTrackPtr(project, track) : nullptr;
    if (!mix || !root)
        return;
    const TrackMixState* state = GetTrackMixState(t);
    // The flags argument is 0, so kNotifyValue is not set. With notification the controls would
    // write the values they were just given back into the track and mark the project changed.
    auto set = [&](int32_t id, int32_t subIndex, double value) {
        NSMSetWindowValueById(root, id, track, subIndex, value, 0);
    };
    set(kVolumeFaderId, -1, FaderDbToPosition(VolumeWordToDb(mix->mt_Volume)));
    set(kPanKnobId, -1, PanValueOfWord(mix->mt_Pan));
    for (int i = 0; i < 2; ++i)
        set(kAuxKnobId, i, AuxValueOfWord(state->sendLevel[i]));
    set(kMuteButtonId, -1, (mix->mt_Flags & kTrackMixMuted) ? 1.0 : 0.0);
    set(kSoloButtonId, -1, (mix->mt_Flags & kTrackMixSoloed) ? 1.0 : 0.0);
    for (int band = 0; band < 4; ++band)
        set(kEqKnobId, band, (mix->mt_Bands[band].gain + 20.0) / 40.0);
}

void SetTrackMixBit(ProjektInfo* project, int32_t track, uint32_t bit, bool on, bool exclusive, bool undo)
{
    // Clears the target track as well, so it has to run before the bit is set below. Exclusive
    // with `on` false therefore leaves the bit set nowhere.
    if (exclusive)
        ForEachMixTrack(project, [&](int32_t, SampleInfo*, MixTrack* mix) { mix->mt_Flags &= ~bit; });
    if (MixTrack* mix = TrackOf(project, track))
        mix->mt_Flags = on ? mix->mt_Flags | bit : mix->mt_Flags & ~bit;
    // One solo changes whether the other tracks are heard, so all tracks are recomputed and all
    // strips updated, not just this one.
    MixerRefreshAudibleStates(project);
    if (NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey))
        ForEachMixTrack(project,
                        [&](int32_t i, SampleInfo*, MixTrack*) { MixerUpdateTrackControls(project, i, root); });
    if (undo)
        CreateUndoProjekt(project);
    GetViewServices().DrawTrackInViews(project, track);
}

int32_t GetStripControlLink(ProjektInfo* project, int32_t track, int32_t type, bool any, bool* inverted)
{
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    NSMControl* control = root ? NSMFindControl(root, type, track, -1) : nullptr;
    // Written before the early returns, so the caller gets a definite false when there is no mixer
    // or no such control.
    if (inverted)
        *inverted = control && (control->linkFlags & kLinkInverted);
    if (!control)
        return 0;
    if ((control->linkFlags & kLinkKeepsOut) && !any)
        return -1;
    return control->linkGroup;
}

bool IsAuxBusUsed(ProjektInfo* project, int bus)
{
    const MixSettings* settings = GetMixSettingsOf(project, 0);
    // A return level below 0.00001 counts as down, and then the bus is unused whatever the tracks
    // send to it.
    if (!settings || bus < 0 || bus > 1 || settings->returnLevel[bus] < 0.00001f)
        return false;
    const int32_t curve = bus == 0 ? kAux1CurveId : kAux2CurveId;
    bool used = false;
    ForEachMixTrack(project, [&](int32_t, SampleInfo* track, MixTrack*) {
        if (used)
            return;
        if (GetTrackMixState(track)->sendLevel[bus] != 0) {
            used = true;
            return;
        }
        // A track whose own send is 0 can still feed the bus through a curve on one of its
        // objects, so the play list is searched up to the first active one.
        for (ListNode* node = GetFirstNode(&track->si_PlayListEntryList); node && !used; node = GetNextNode(node))
            used = RubberIsActive(static_cast<PlayListEntry*>(node), curve, 0);
    });
    return used;
}

void MixerCheckAuxReturns(ProjektInfo* project, NSMControl* root)
{
    const MixSettings* settings = GetMixSettingsOf(project, 0);
    if (!settings || !root)
        return;
    static constexpr uint32_t chainActive[2] = {MIX_RETURN0_ON, MIX_RETURN1_ON};
    for (int bus = 0; bus < 2; ++bus) {
        const bool used = IsAuxBusUsed(project, bus);
        // The button is only touched when use and chain flag disagree. For example, raising the
        // first send of a bus with its return up switches the chain on, and further knob steps
        // change nothing.
        if (used != ((settings->flags & chainActive[bus]) != 0))
            NSMSetWindowValueById(root, kMasterAuxDirxButtonId, kNoTrack, bus, used ? 1.0 : 0.0, kNotifyValue);
    }
}

void ResetTrackMixBits(ProjektInfo* project, uint32_t bits)
{
    if (bits == 0)
        bits = kTrackMixMuted | kTrackMixSoloed;
    ClearMuteSoloBits(project, bits);
    MixerRebuildProject(project);
    GetViewServices().RefreshProjectViews(project, 0);
}

void ClearMuteSoloBits(ProjektInfo* project, uint32_t bits)
{
    // The arranger's switches are separate bits in si_TrackFlags2, so the mixer's bits are
    // translated: kTrackMixMuted alone gives only TRACK_SWITCH_MUTE. Clearing one set without the
    // other would leave the saved switch and the mixer disagreeing.
    const uint32_t switches = ((bits & kTrackMixMuted) ? TRACK_SWITCH_MUTE : 0u) |
                              ((bits & kTrackMixSoloed) ? TRACK_SWITCH_SOLO : 0u);
    ForEachMixTrack(project, [&](int32_t, SampleInfo* track, MixTrack* mix) {
        mix->mt_Flags &= ~bits;
        track->si_TrackFlags2 &= ~switches;
    });
    MixerRefreshAudibleStates(project);
}

// Needs two passes, because a solo on the last track already decides about the first. Example:
// track 0 is muted, track 1 soloed, track 2 neither. Only track 1 becomes audible; tracks 0 and 2
// get SI_TRACK_SOLO_MUTED, and track 0 keeps SI_MUTED too. Once the solo is gone, tracks 1 and 2
// are audible.
void MixerRefreshAudibleStates(ProjektInfo* project)
{
    bool anySolo = false;
    ForEachMixTrack(project,
                    [&](int32_t, SampleInfo*, MixTrack* mix) { anySolo |= (mix->mt_Flags & kTrackMixSoloed) != 0; });
    ForEachMixTrack(project, [&](int32_t, SampleInfo* track, MixTrack* mix) {
        const bool muted = mix->mt_Flags & kTrackMixMuted;
        const bool soloed = mix->mt_Flags & kTrackMixSoloed;
        // As soon as one track is soloed, mute no longer counts for this bit.
        const bool audible = anySolo ? soloed : !muted;
        mix->mt_Flags = audible ? mix->mt_Flags | kTrackMixAudible : mix->mt_Flags & ~kTrackMixAudible;
        // Drops just the three flags derived here and keeps the others, so a state left from an
        // earlier solo cannot linger.
        uint32_t engine = track->si_Flags & ~(SI_MUTED | SI_TRACK_SOLO | SI_TRACK_SOLO_MUTED);
        if (muted)
            engine |= SI_MUTED;
        if (soloed)
            engine |= SI_TRACK_SOLO;
        if (anySolo && !soloed)
            engine |= SI_TRACK_SOLO_MUTED;
        track->si_Flags = engine;
    });
}
