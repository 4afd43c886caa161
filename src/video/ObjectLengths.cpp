/*
 * Changes how long an object, or the transition behind it, lasts. SetObjectLength hands the
 * difference between the wanted and the present length to the model, then takes care of the play
 * cursor, the redraw and the notice. SetObjectsLengthInRange picks objects of the first track by
 * their start and sends them through SetObjectLength unforced and without a redraw, so that one
 * redraw at the end serves them all.
 */
#include "video/ObjectLengths.h"

#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "video/TransitionInfo.h"

#include <vector>

bool SetObjectLength(ProjektInfo* project, PlayListEntry* object, int32_t samples, bool redraw, bool force)
{
    if (!project || !object || samples <= 0)
        return false;
    if ((ObjectMediaFlags(object) & MF_VIDEO) && !force)
        return false;
    const int32_t length = object->ple_EndZeit - object->ple_StartZeit;
    if (length == samples)
        return true;
    // Compared before the edit, because the edit can move the arrangement's end and the old end
    // could then no longer be matched.
    const bool cursorAtEnd = project->RangeInfo.ri_Left == GetProjektEnd(project, false);
    // Works on differences: going from 1000 to 1500 samples passes +500, from 1000 to 400 passes
    // -600.
    AdjustObjectEndAndSamples(object, samples - length, 0, samples - length, project);
    if (cursorAtEnd)
        project->RangeInfo.ri_Left = GetProjektEnd(project, false);
    if (redraw)
        GetViewServices().RedrawArrangement(project, 0);
    NotifyObjectEvent(project, object, ObjectEvent::Changed);
    return true;
}

bool SetObjectTransitionLength(ProjektInfo* project, PlayListEntry* object, int32_t samples, int)
{
    if (!project || !object || samples <= 0)
        return false;
    CTransitionInfo transition;
    if (!transition.ReadFromObject(object))
        return false;
    transition.length = samples;
    if (!transition.ApplyToObject(object, samples))
        return false;
    NotifyObjectEvent(project, object, ObjectEvent::Changed);
    return true;
}

void SetObjectsLengthInRange(ProjektInfo* project, int32_t samples, int32_t from, int32_t to)
{
    SampleInfo* track = project ? GetProjektTrackAt(project, 0) : nullptr;
    if (!track)
        return;
    // Taken before the first change: a longer object pushes those behind it.
    std::vector<PlayListEntry*> objects;
    for (PlayListEntry* o = GetFirstTrackObject(track); o; o = GetNextTrackObject(o))
        if (o->ple_StartZeit >= from && o->ple_StartZeit <= to)
            objects.push_back(o);
    bool changed = false;
    // The |= has no short cut, so the call runs for each object even after one succeeded; a
    // refused video object just adds false.
    for (PlayListEntry* o : objects)
        changed |= SetObjectLength(project, o, samples, false, false);
    if (changed)
        GetViewServices().RedrawArrangement(project, 0);
}

void SetAllObjectsLength(ProjektInfo* project, int32_t samples)
{
    SetObjectsLengthInRange(project, samples, INT32_MIN, INT32_MAX);
}
