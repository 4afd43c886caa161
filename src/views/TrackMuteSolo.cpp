#include "views/TrackMuteSolo.h"

#include "views/ArrangementRedraw.h"

#include "listeners/MixerServices.h"
#include "listeners/MusicServices.h"
#include "model/Queries.h"
#include "model/Undo.h"

namespace {

// The switches the user set, in the second track flag word, and the
// mixer's bits that follow them.
constexpr uint32_t kMuteSwitch = TRACK_SWITCH_MUTE;
constexpr uint32_t kSoloSwitch = TRACK_SWITCH_SOLO;
constexpr uint32_t kMuteMixBit = TRACK_MIX_MUTED;
constexpr uint32_t kSoloMixBit = TRACK_MIX_SOLO;
// Cleared whenever the solo state is applied to the play flags.
constexpr uint32_t kSoloApplied = 0x80000000u;

uint32_t MixBitOf(uint32_t switchBit) { return switchBit == kMuteSwitch ? kMuteMixBit : kSoloMixBit; }

// The MIDI output of a track follows its new play state.
void RefreshTrackMidi(SampleInfo* track) { GetMusicServices().ResetTrackMidiState(track, 0); }

void SetSwitch(SampleInfo* track, uint32_t bit, bool on)
{
    track->si_TrackFlags2 = on ? (track->si_TrackFlags2 | bit) : (track->si_TrackFlags2 & ~bit);
}

// Sets the switch of the track at the index (or clears it on every track
// without one), clearing it on the others first when exclusive; the mixer
// sets its bit alike (its strips and the track's head follow), then the play
// flags follow.
void SetTrackSwitch(ProjektInfo* project, int32_t index, uint32_t bit, bool on, bool exclusive)
{
    SampleInfo* track = index >= 0 ? GetProjektTrackAt(project, index) : nullptr;
    for (SampleInfo* t : TracksOf(project))
        if (!track || (exclusive && t != track))
            SetSwitch(t, bit, false);
    if (track)
        SetSwitch(track, bit, on);
    GetMixerServices().SetTrackMixBit(project, track ? index : -1, MixBitOf(bit), on && track, exclusive || !track,
                                      false);
    UpdateTrackMuteSoloFlags(project);
}

// The mixer's link group of the track's mute button; tracks of one group
// mute together.
int32_t MuteGroupOf(ProjektInfo* project, int32_t trackIndex)
{
    constexpr int32_t kMuteControl = 301;
    return GetMixerServices().GetMixerControlGroup(project, trackIndex, kMuteControl);
}

void CountChange(ProjektInfo* project, bool undo)
{
    if (project->pi_ChangeCount++ == 0) {
        project->pi_ChangeCount = 1;
        RefreshProjectInfo(project);
    }
    if (undo)
        CreateUndoProjekt(project);
}

} // namespace

void SetTrackMute(ProjektInfo* project, int32_t trackIndex, bool exclusive, int on, bool undo)
{
    if (!project)
        return;
    if (trackIndex == -2) {
        SetTrackSwitch(project, -1, kMuteSwitch, false, false);
    } else if (trackIndex < 0) {
        UpdateTrackMuteSoloFlags(project);
        return;
    } else {
        SampleInfo* track = GetProjektTrackAt(project, trackIndex);
        if (!track)
            return;
        const bool mute = on == -1 ? !(track->si_Flags & SI_MUTED) : on != 0;
        const int32_t group = exclusive ? 0 : MuteGroupOf(project, trackIndex);
        if (group > 0) {
            for (int32_t index = 0; GetProjektTrackAt(project, index); ++index)
                if (MuteGroupOf(project, index) == group)
                    SetTrackSwitch(project, index, kMuteSwitch, mute, false);
        } else {
            SetTrackSwitch(project, trackIndex, kMuteSwitch, mute, exclusive);
        }
    }
    CountChange(project, undo);
}

void SetTrackSolo(ProjektInfo* project, int32_t trackIndex, bool exclusive, int on, bool undo)
{
    if (!project)
        return;
    if (trackIndex < 0) {
        if (on == -1) {
            UpdateTrackMuteSoloFlags(project);
            return;
        }
        SetTrackSwitch(project, -1, kSoloSwitch, false, false);
    } else {
        SampleInfo* track = GetProjektTrackAt(project, trackIndex);
        if (!track)
            return;
        const bool solo = on == -1 ? !(track->si_Flags & SI_TRACK_SOLO) : on != 0;
        SetTrackSwitch(project, trackIndex, kSoloSwitch, solo, exclusive);
    }
    CountChange(project, undo);
}

void UpdateTrackMuteSoloFlags(ProjektInfo* project)
{
    if (!project)
        return;
    int32_t soloCount = 0;
    for (SampleInfo* t : TracksOf(project))
        soloCount += (t->si_TrackFlags2 & kSoloSwitch) ? 1 : 0;
    for (SampleInfo* t : TracksOf(project)) {
        if (t->si_TrackFlags2 & kMuteSwitch) {
            t->si_Flags |= SI_MUTED;
            RefreshTrackMidi(t);
        } else {
            t->si_Flags &= ~SI_MUTED;
        }
        if (t->si_TrackFlags2 & kSoloSwitch) {
            t->si_Flags = (t->si_Flags | SI_TRACK_SOLO) & ~(SI_TRACK_SOLO_MUTED | kSoloApplied);
        } else {
            t->si_Flags &= ~SI_TRACK_SOLO;
            if (soloCount > 0) {
                t->si_Flags = (t->si_Flags | SI_TRACK_SOLO_MUTED) & ~kSoloApplied;
                RefreshTrackMidi(t);
            }
        }
        if (soloCount == 0)
            t->si_Flags &= ~(SI_TRACK_SOLO_MUTED | kSoloApplied);
    }
}
