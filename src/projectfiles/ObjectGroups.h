// Object group ids: the id that objects grouped together share (the
// objects of a transition, the objects an object file inserted), with one
// object of each group as its leader. Ids are unique over all loaded
// movies; 0 means no group.
#pragma once

#include <cstdint>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;

// True when an object on a track of the movie carries the id.
bool ProjectUsesObjectGroup(ProjektInfo* movie, int32_t id);
// A free id: from the current time in seconds upwards, the first that no
// object of a loaded movie carries; 0 when none is free below 2147483647.
int32_t NewObjectGroupId();
// Gives a new id to every non-null object; `leader` (the first object when
// null) becomes the leader, the others not. The id, or 0 for an empty array
// or when no id is free.
int32_t GroupObjects(PlayListEntry* const* objects, int32_t count, PlayListEntry* leader);
// Moves every object of every loaded movie that carries `id` to a new id
// (the new id; 0 when `id` is 0 or no id is free).
int32_t RenumberObjectGroup(int32_t id);
// The objects of the movie with the id, in track and list order (none for id 0).
std::vector<PlayListEntry*> FindObjectsInGroup(ProjektInfo* movie, int32_t id);
// The objects of the object's own group in its own movie.
std::vector<PlayListEntry*> FindObjectGroup(PlayListEntry* object);
// Adds one object to an array; when memory runs out the array is emptied.
void AppendToPointerArray(std::vector<PlayListEntry*>& array, PlayListEntry* item);
