#include "views/TrackMuteSolo.h"

#include "views/ArrangementRedraw.h"

#include "listeners/MixerServices.h"
#include "listeners/MusicServices.h"
#include "model/Queries.h"
#include "model/Undo.h"

namespace {

// The switches the user set, in the second track flag word (the project
// files mirror them into bits 0x2 and 0x4 of the first).
constexpr uint32_t kMuteSwitch = 0x1;
constexpr uint32_t kSoloSwitch = 0x4;
// Cleared whenever the solo state is applied to the play flags.
constexpr uint32_t kSoloApplied = 0x80000000u;

// The MIDI output of a track follows its new play state.
void RefreshTrackMidi(SampleInfo* track) { GetMusicServices().ResetTrackMidiState(track, 0); }

void SetSwitch(SampleInfo* track, uint32_t bit, bool on)
{
    track->si_TrackFlags2 = on ? (track->si_TrackFlags2 | bit) : (track->si_TrackFlags2 & ~bit);
}

// Sets the switch of the track (or clears it on every track without one),
// clearing it on the others first when exclusive; then the play flags follow.
void SetTrackSwitch(ProjektInfo* project, SampleInfo* track, uint32_t bit, bool on, bool exclusive)
{
    for (SampleInfo* t : TracksOf(project))
        if (!track || (exclusive && t != track))
            SetSwitch(t, bit, false);
    if (track)
        SetSwitch(track, bit, on);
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
        SetTrackSwitch(project, nullptr, kMuteSwitch, false, false);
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
            int32_t index = 0;
            for (SampleInfo* t : TracksOf(project))
                if (MuteGroupOf(project, index++) == group)
                    SetSwitch(t, kMuteSwitch, mute);
            UpdateTrackMuteSoloFlags(project);
        } else {
            SetTrackSwitch(project, track, kMuteSwitch, mute, exclusive);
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
        SetTrackSwitch(project, nullptr, kSoloSwitch, false, false);
    } else {
        SampleInfo* track = GetProjektTrackAt(project, trackIndex);
        if (!track)
            return;
        const bool solo = on == -1 ? !(track->si_Flags & SI_TRACK_SOLO) : on != 0;
        SetTrackSwitch(project, track, kSoloSwitch, solo, exclusive);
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
