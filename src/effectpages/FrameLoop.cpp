/*
 * Turns one picture frame of an arrangement object into a still that fills the rest of the
 * object's length. The single function picks a frame position, splits objects at the cursor, finds
 * the piece that begins there, cuts it to one frame and loops that up to the old end. Removing the
 * grouped sound, redrawing and the undo copy come last, once the new object is in place.
 */
#include "effectpages/FrameLoop.h"

#include "editing/SceneCuts.h"
#include "shell/CommandStateRules.h"

#include "audio/Playback.h"
#include "listeners/ViewServices.h"
#include "model/ObjectMoves.h"
#include "model/ObjectSpeed.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"

void LoopFrameOfCurrentObject(ProjektInfo* p, PlayListEntry* object)
{
    if (!p || !object)
        return;
    int32_t position = GetPlayPosition(p);
    if (position <= 0)
        position = GetViewServices().GetPlayCursorPos(p);
    if (position < object->ple_StartZeit || position > object->ple_EndZeit)
        position = object->ple_StartZeit;
    SampleInfo* track = FindTrackOfObject(object);
    // Taken before the split, because a changed end is the sign that this object was the one cut.
    const int32_t endBefore = object->ple_EndZeit;
    SplitObjectsAtCursor(p, 0);
    const bool split = object->ple_EndZeit != endBefore;
    // After a cut the old object ends where the new piece starts, so that end becomes the position
    // to look for.
    if (split)
        position = object->ple_EndZeit;

    // A split leaves no object current: then the piece from the play
    // position on loops, not whatever object comes first.
    PlayListEntry* current = FindCurrentObject(p, nullptr);
    if (!current && split && track)
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_StartZeit == position) {
                current = o;
                break;
            }
    if (!current)
        current = GetCurrentOrFirstObject(p);
    if (!current)
        return;
    const int32_t end = current->ple_EndZeit;
    MoveObjectStartEdge(p, position - current->ple_StartZeit, current, MOA_OBJECT_MODE);
    // With 1920 samples per frame, position 10000 and end 50000, the delta is -38080.
    const double oneFrame = FramesToSamples(p, 1.0) + position - current->ple_EndZeit;
    MoveObjectInTime(p, static_cast<int32_t>(oneFrame), current, MOA_OBJECT_MODE);
    LoopObjectRange(current);
    MoveObjectInTime(p, end - current->ple_EndZeit, current, MOA_OBJECT_MODE);

    if (PlayListEntry* sound = FindGroupedAudioOnNextTrack(p, current))
        if (SampleInfo* track = FindTrackOfObject(sound))
            RemovePlayListEntry(track, sound);
    current->ple_Flags |= PLE_REDRAW;
    GetViewServices().RedrawDirtyTracks(p);
    CreateUndoProjekt(p);
    MarkProjektChanged(p, __FILE__, __LINE__);
}
