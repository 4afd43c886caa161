// The transition commands of the video engine on CTransitionInfo: the
// transition of an object for the disc maker, a built-in transition put at
// one junction, copied to or spread at random over the first track, the
// transition menu's choice, the view's transition mark, and the cuts moved
// onto the beat markers.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

bool GetObjectTransition(ProjektInfo* project, PlayListEntry* object, int32_t* length, int32_t* type, int32_t* sub);
// The junction from the object's predecessor (or the track start) into it.
void ApplyTransitionInto(PlayListEntry* object, int32_t type, int32_t length);
void ApplyTransitionBetweenObjects(ProjektInfo* project, PlayListEntry* object, int number, int flags);
// following: only the objects behind `object`; else every object of the track.
void CopyTransitionToAllObjects(ProjektInfo* project, PlayListEntry* object, int following);
void ApplyTransitionsToAllObjects(ProjektInfo* project, PlayListEntry* object);
// Every cross-fade, passage through black and alpha mask of the first
// track laid again with `length`.
void SetAllTransitionLengthsInProject(ProjektInfo* project, int32_t length);
// The same for the objects of the first track that start from `from` to `to`.
void SetAllTransitionLengths(ProjektInfo* project, int32_t length, int32_t from, int32_t to);
// The length of the transition from the object's predecessor into it; 0 for
// a plain cut or none.
int32_t GetTransitionLengthOfObject(ProjektInfo* project, PlayListEntry* object);
PlayListEntry* FindTransitionFocusObject(ProjektInfo* project);
void CutsToBeats(ProjektInfo* project);

void InstallTransitionServices();
void RemoveTransitionServices();
