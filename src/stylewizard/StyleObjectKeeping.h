// What the style run keeps of objects while it changes them: the colour
// corrections of an object across an insert beside it, the audio of a
// group, fresh numbers for linked objects, and cuts of a video with the
// audio beside it.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

// The effect values of an object and whether its red-eye filter is on.
struct ObjectLookEffects {
    int32_t values[OBJECT_EFFECT_COUNT] = {};
    bool redEye = false;
};

ObjectLookEffects SaveObjectLookEffects(const PlayListEntry* object);
// Colour corrections the object lost (now 0, saved not) are set again and
// switched on.
void RestoreObjectLookEffects(PlayListEntry* object, const ObjectLookEffects& saved);

// The audio objects of every track in the group; none for group 0.
std::vector<PlayListEntry*> FindGroupAudioObjects(ProjektInfo* project, int32_t group);
// Gives them the volume; -1.0 leaves them.
void SetGroupAudioVolume(ProjektInfo* project, int32_t group, double volume);
// Fresh object numbers for the first track's objects sharing the object's
// link key (or for the object itself when none does).
void RenumberLinkedObjects(ProjektInfo* project, PlayListEntry* object);
// A video or picture of the same group on the track that starts (byStart)
// or ends where the object does.
PlayListEntry* FindGroupedVisualObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, bool byStart);
// The transition in front of the object given to the videos and pictures
// of its group on every track: the pair that meets there takes it, a lone
// side fades as the transition does. A junction into an object shown for
// less than a second gets a transition a second shorter than the object.
void CopyTransitionToGroup(ProjektInfo* project, PlayListEntry* object);
// CopyTransitionToGroup for each object of the style run on the first track.
void CopyTransitionsToGroups(ProjektInfo* project);
// Cuts a video in its first half together with its partner; 1 when cut.
int SplitObjectWithPartner(ProjektInfo* project, PlayListEntry* object, int32_t position, bool allowed);
