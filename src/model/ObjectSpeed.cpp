/*
 * Changes an object's play speed by moving its end, with the new length taken from the original
 * sample range and not from the current length, so repeated changes add up no rounding errors.
 */
#include "model/ObjectSpeed.h"

#include "listeners/ProgramNotify.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"

#include <algorithm>

bool SetObjectSpeed(PlayListEntry* object, PlayListEntry* partner, float speed, ProjektInfo* project)
{
    // A speed of 0 would make the object endless.
    if (!object || !project || !(speed > 0) || GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER) == speed)
        return false;
    const double material = static_cast<double>(object->ple_OrigEndSample) - object->ple_OrigStartSample;
    // The limit applies in double, before the cast, so a tiny speed cannot overflow the integer;
    // 96000 samples at speed 2 give 48000.
    const auto length = static_cast<int32_t>(std::min(material / speed, static_cast<double>(OBJECT_SPEED_MAX_LENGTH)));
    // Taken once, before the loop moves the end it depends on; the partner shifts by the same
    // amount.
    const int32_t delta = object->ple_StartZeit + length - object->ple_EndZeit;
    for (PlayListEntry* o : {object, partner}) {
        if (!o)
            continue;
        o->ple_EndZeit += delta;
        o->ple_TempEndZeit = o->ple_EndZeit;
        o->ple_Tsps.ts_TempoFactor = speed;
        o->ple_Flags |= PLE_REDRAW;
    }
    NotifyObjectEvent(project, object, ObjectEvent::Changed);
    return true;
}

PlayListEntry* FindGroupedAudioOnNextTrack(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object)
        return nullptr;
    return FindObjectOnNextTrack(object, FindTrackOfObjectInProjekt(project, object),
                                 PARTNER_SAME_GROUP | PARTNER_OVERLAP | PARTNER_VISUAL, -1);
}
