/*
 * Carries out the transition commands of the video engine by filling a CTransitionInfo and
 * applying it to objects. A junction is kept with the object in front of it; the start of the
 * track has no such object and goes through ApplyInto instead. Commands that lay transitions over
 * the whole first track also ask InScope, which confines them to the style wizard's run.
 * ShowChanges marks the project as changed and redraws the arrangement and the video, and
 * InstallTransitionServices makes the commands reachable through the VideoServices table.
 */
#include "video/TransitionServices.h"

#include "audio/ShellServices.h"
#include "audio/TempoServices.h"
#include "core/UsageCounterServices.h"
#include "core/UiSink.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TitleServices.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "video/TransitionInfo.h"
#include "video/TransitionSeries.h"
#include "video/VideoOutput.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr int32_t kEndsType = 3;          // the fixed transition at the movie's start and end
constexpr UINT kCannotFitCutsText = 5124; // no beat markers, or no cut to move

// The junction into the object, for the side that has no predecessor.
bool ApplyInto(CTransitionInfo* transition, PlayListEntry* object, int32_t length)
{
    // The flag makes the call mean the junction in front of the object. It is cleared afterwards
    // whatever it was before, so that later calls take the junction behind the object again.
    object->ple_TransitionFlags |= PLE_TRANSITION_INTO;
    const bool applied = transition->ApplyToObject(object, length);
    object->ple_TransitionFlags &= ~PLE_TRANSITION_INTO;
    return applied;
}

SampleInfo* FirstTrack(ProjektInfo* project) { return project ? GetProjektTrackAt(project, 0) : nullptr; }

// While the style wizard is on screen the movie-wide operations keep to its run.
bool InScope(const PlayListEntry* object) { return GetTitleServices().IsObjectInStyleScope(object); }

void ShowChanges(ProjektInfo* project)
{
    MarkProjektChanged(project, __FILE__, __LINE__);
    MarkChangedTracksForRedraw(project);
    GetViewServices().RedrawArrangement(project, 0);
    DrawVideoAtPlayCursor(project);
}

} // namespace

bool GetObjectTransition(ProjektInfo* project, PlayListEntry* object, int32_t* length, int32_t* type, int32_t* sub)
{
    // The three results are written only on success, and their pointers must not be null; on false
    // the caller's values stay as they were.
    CTransitionInfo transition;
    if (!transition.ReadFromObject(object))
        return false;
    *length = transition.GetLength(project);
    *type = transition.type;
    *sub = 0; // no plug-in transition carries a sub-number here
    return true;
}

void ApplyTransitionInto(PlayListEntry* object, int32_t type, int32_t length)
{
    if (!object)
        return;
    CTransitionInfo transition;
    transition.SetType(type, nullptr);
    // The junction into an object is stored with its predecessor, so that is where the entry goes.
    // Only the first object of a track has to carry it itself.
    if (PlayListEntry* previous = GetPrevTrackObject(object))
        (void)transition.ApplyToObject(previous, length);
    else
        (void)ApplyInto(&transition, object, length);
}

void ApplyTransitionBetweenObjects(ProjektInfo* project, PlayListEntry* object, int number, int)
{
    CTransitionInfo transition;
    if (!project || !object || !transition.SetFromListIndex(number))
        return;
    if (transition.ApplyToObject(object, -1))
        ShowChanges(project);
}

void CopyTransitionToAllObjects(ProjektInfo* project, PlayListEntry* object, int following)
{
    SampleInfo* track = FirstTrack(project);
    CTransitionInfo transition;
    if (!track || !transition.ReadFromObject(object))
        return;
    GetShellServices().SetWaitCursor(true);
    // Laying transitions can change the length of the arrangement. The size from before the pass
    // decides at the end whether everything is redrawn, while the project is marked as changed in
    // either case.
    const int32_t size = project->pi_Size;
    PlayListEntry* o = following ? GetNextTrackObject(object) : GetFirstTrackObject(track);
    for (; o; o = GetNextTrackObject(o))
        if (o != object && GetNextTrackObject(o) && InScope(o))
            (void)transition.ApplyToObject(o, -1);
    GetShellServices().SetWaitCursor(false);
    MarkProjektChanged(project, __FILE__, __LINE__);
    if (project->pi_Size != size)
        ShowChanges(project);
}

void ApplyTransitionsToAllObjects(ProjektInfo* project, PlayListEntry*)
{
    SampleInfo* track = FirstTrack(project);
    PlayListEntry* first = track ? GetFirstTrackObject(track) : nullptr;
    if (!first)
        return;
    // The seed counts whole seconds, so two runs within one second draw the same sequence. The
    // distribution includes both of its ends.
    std::minstd_rand random(static_cast<unsigned>(std::time(nullptr)));
    std::uniform_int_distribution<int32_t> builtIn(CTransitionInfo::kCrossFade, CTransitionInfo::kLastBuiltIn);
    CTransitionInfo transition;
    transition.SetType(kEndsType, nullptr);
    bool changed = InScope(first) && ApplyInto(&transition, first, -1);
    PlayListEntry* o = first;
    // For the objects A B C the loop lays random transitions on A and B, and leaves `o` at C,
    // which then gets the fixed end transition. With a single object the loop does not run, and
    // that object gets the fixed transition on both sides.
    for (PlayListEntry* next = GetNextTrackObject(o); next; o = next, next = GetNextTrackObject(o)) {
        transition.Reset();
        transition.SetType(builtIn(random), nullptr);
        // `|=` evaluates its right side even when `changed` is already true. Written with `||`,
        // the first success would keep all later objects from getting their transition.
        changed |= InScope(o) && transition.ApplyToObject(o, -1);
    }
    transition.Reset();
    transition.SetType(kEndsType, nullptr);
    changed |= InScope(o) && transition.ApplyToObject(o, -1);
    if (changed) {
        CreateUndoProjekt(project);
        ShowChanges(project);
    }
}

void SetAllTransitionLengths(ProjektInfo* project, int32_t length, int32_t from, int32_t to)
{
    SampleInfo* track = FirstTrack(project);
    if (!track || length < 0)
        return;
    CTransitionInfo transition;
    // Both ends of the range count. The entry is read afresh for each object that passes the first
    // tests, and cuts and other types are left as they are. The last object has no junction behind
    // it and drops out. No undo step is made here.
    for (PlayListEntry* o = GetFirstTrackObject(track); o; o = GetNextTrackObject(o))
        if (o->ple_StartZeit >= from && o->ple_StartZeit <= to && InScope(o) && transition.ReadFromObject(o) &&
            GetNextTrackObject(o) &&
            (transition.type == CTransitionInfo::kCrossFade || transition.type == CTransitionInfo::kThroughBlack ||
             transition.type == CTransitionInfo::kAlphaFile)) {
            // The new length is shared out again, not the old fades kept.
            transition.firstOverlap = transition.secondOverlap = CTransitionInfo::kUnsetOverlap;
            (void)transition.ApplyToObject(o, length);
        }
}

void SetAllTransitionLengthsInProject(ProjektInfo* project, int32_t length)
{
    SetAllTransitionLengths(project, length, INT32_MIN, INT32_MAX);
}

int32_t GetTransitionLengthOfObject(ProjektInfo* project, PlayListEntry* object)
{
    PlayListEntry* previous = object ? GetPrevTrackObject(object) : nullptr;
    CTransitionInfo transition;
    if (!previous || !transition.ReadFromObject(previous) || transition.type == CTransitionInfo::kCut)
        return 0;
    return transition.GetLength(project);
}

PlayListEntry* FindTransitionFocusObject(ProjektInfo* project)
{
    if (!project || !project->pi_View || GetViewServices().IsStoryboardViewMode(project))
        return nullptr;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_TransitionFlags & PLE_TRANSITION_MARK) {
                // A marked and selected object at the start of the track can only mean the
                // junction into it, so the flag for that side is set during the search. A caller
                // must expect this lookup to alter the object.
                if (!GetPrevTrackObject(o) && (o->ple_Flags & PLE_SELECTED))
                    o->ple_TransitionFlags |= PLE_TRANSITION_INTO;
                return o;
            }
    return nullptr;
}

namespace {

// The arrangement's beat information: its beat and bar markers, in order.
std::vector<int32_t> ArrangementBeats(ProjektInfo* project)
{
    std::vector<int32_t> beats;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_BEAT || m->mle_Type == MARKER_BPM_BAR || m->mle_Type == MARKER_BPM_QUARTER)
            beats.push_back(m->mle_StartSample);
    // CutsToBeats searches this list with std::upper_bound, which needs ascending order.
    std::sort(beats.begin(), beats.end());
    return beats;
}

} // namespace

void CutsToBeats(ProjektInfo* project)
{
    GetUsageCounterServices().CountUse("Cuts To Beats", "MODULES", 0, 1, 1);
    std::vector<int32_t> beats = ArrangementBeats(project);
    // Without beat information the tempo wizard finds it in the music (the
    // wizard's file-information form); a tempo found is worked on again.
    if (PlayListEntry* music = beats.empty() ? FindFirstAudioObject(project) : nullptr;
        music && GetTempoServices().OpenBpmWizard(music, project, 0, 1) != 0)
        beats = ArrangementBeats(project);
    SampleInfo* track = FirstTrack(project);
    PlayListEntry* first = track ? GetFirstTrackObject(track) : nullptr;
    // A cut needs two neighbouring objects, so a single object is reported like missing beats.
    if (beats.empty() || !first || !GetNextTrackObject(first)) {
        ShowMessageId(kCannotFitCutsText, MB_OK);
        return;
    }
    // Each cut goes back to the last beat that leaves the earlier object
    // some length: its tail is trimmed and the objects behind move up.
    bool changed = false;
    // The start of `next` is read after the earlier shifts, so each cut is judged where it now
    // stands. With beats at 0, 100, 200 and 300 and cuts at 130 and 250, the first cut moves by
    // -30 to 100; the second then stands at 220 and moves by -20 to 200.
    for (PlayListEntry *o = first, *next = GetNextTrackObject(o); next; o = next, next = GetNextTrackObject(o)) {
        const int32_t cut = next->ple_StartZeit;
        // upper_bound finds the first beat behind the cut, so the one before it is the last beat
        // at or before the cut. The cut stays when there is no such beat, when that beat would
        // leave the earlier object no length, or when the cut is already on it.
        auto beat = std::upper_bound(beats.begin(), beats.end(), cut);
        if (beat == beats.begin() || *(beat - 1) <= o->ple_StartZeit || *(beat - 1) == cut)
            continue;
        const int32_t delta = *(beat - 1) - cut;
        // The delta is negative here. The object's end and the track from `next` on take the same
        // delta, so that the two sides of the junction move together.
        ShiftObjectEnd(o, delta, project);
        ShiftTrackFrom(next, delta, project);
        changed = true;
    }
    if (changed) {
        // The flags depend on where the objects lie, so they are updated once after the last shift
        // and before the undo step and the redraw.
        UpdateCrossfadeFlags(project, false);
        CreateUndoProjekt(project);
        ShowChanges(project);
    }
}

void InstallTransitionServices()
{
    VideoServices& video = GetVideoServices();
    video.GetObjectTransition = &GetObjectTransition;
    video.ApplyTransition = &ApplyTransitionInto;
    video.ApplyTransitionBetweenObjects = &ApplyTransitionBetweenObjects;
    video.CopyTransitionToAllObjects = &CopyTransitionToAllObjects;
    video.ApplyTransitionsToAllObjects = &ApplyTransitionsToAllObjects;
    video.ApplyTransitionSeries = &ApplyTransitionSeries;
    video.FindTransitionFocusObject = &FindTransitionFocusObject;
    video.CutsToBeats = &CutsToBeats;
}

// Has to clear the same slots that InstallTransitionServices fills; a slot added there needs its
// line here too.
void RemoveTransitionServices()
{
    VideoServices& video = GetVideoServices();
    video.GetObjectTransition = nullptr;
    video.ApplyTransition = nullptr;
    video.ApplyTransitionBetweenObjects = nullptr;
    video.CopyTransitionToAllObjects = nullptr;
    video.ApplyTransitionsToAllObjects = nullptr;
    video.ApplyTransitionSeries = nullptr;
    video.FindTransitionFocusObject = nullptr;
    video.CutsToBeats = nullptr;
}
