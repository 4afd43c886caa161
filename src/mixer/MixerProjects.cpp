/*
 * Answers the mixer's questions about projects: the one it shows, held in the shared mixer state,
 * and the tracks, change mark and effect slots of a project passed in. Tracks are looked up
 * through GetArrangementTrack, so MakeTrackCurrent does nothing when the project or index yields
 * no track.
 */
#include "mixer/MixerProjects.h"

#include "mixer/MixerState.h"

#include "listeners/ViewServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"

bool IsArrangement(const ProjektInfo* project) { return project && project->pi_Kind == PROJEKT_KIND_VIP; }

ProjektInfo* GetMixerProject() { return GetMixerState().shownProject; }

void SetMixerProject(ProjektInfo* project)
{
    if (project && !IsArrangement(project))
        return;
    GetMixerState().shownProject = project;
}

SampleInfo* GetArrangementTrack(ProjektInfo* project, int32_t index)
{
    if (!IsArrangement(project) || index == kNoTrackIndex)
        return nullptr;
    if (index == kCurrentTrackIndex)
        return GetViewServices().GetCurrentTrack(project);
    return GetProjektTrackAt(project, index);
}

bool IsMixerOpen() { return GetMixerState().window != nullptr; }

void MakeTrackCurrent(ProjektInfo* project, int32_t track)
{
    if (GetArrangementTrack(project, track))
        project->pi_CurrentAudioTrack = track;
}

void MarkProjectChanged(ProjektInfo* project)
{
    if (!project)
        return;
    // Read before MarkProjektChanged, which may alter the count; afterwards a first change could
    // not be told from a later one.
    const bool firstChange = project->pi_ChangeCount == 0;
    MarkProjektChanged(project, __FILE__, __LINE__);
    if (firstChange)
        GetViewServices().RefreshProjectInfoTexts(project);
}

bool IsProjectMixingAllTracks(const ProjektInfo* project) { return project && project->pi_MixAllTracks == 1; }

void*** GetProjectMixerEffectArray(ProjektInfo* project, int32_t** count, bool none)
{
    if (none || !project) {
        if (count)
            *count = nullptr;
        return nullptr;
    }
    if (count)
        *count = &project->pi_AudioFXCount;
    // The caller gets the addresses of the project's own fields, so they hold only while the
    // project exists.
    return &project->pi_AudioFX;
}
