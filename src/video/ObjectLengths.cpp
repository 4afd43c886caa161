#include "video/ObjectLengths.h"

#include "listeners/ProgramNotify.h"
#include "listeners/ViewServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "video/TransitionInfo.h"

bool SetObjectLength(ProjektInfo* project, PlayListEntry* object, int32_t samples, bool redraw, bool force)
{
    if (!project || !object || samples <= 0)
        return false;
    if ((ObjectMediaFlags(object) & MF_VIDEO) && !force)
        return false;
    const int32_t length = object->ple_EndZeit - object->ple_StartZeit;
    if (length == samples)
        return true;
    const bool cursorAtEnd = project->RangeInfo.ri_Left == GetProjektEnd(project, false);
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
