// Maps of an arrangement's objects to their tracks, and the set operations
// the pages that work on several objects at once build them with.
#pragma once

#include "model/records/ModelRecords.h"

#include <unordered_map>

using ObjectTrackMap = std::unordered_map<PlayListEntry*, SampleInfo*>;

// Every object of every track, in list order; nothing without an arrangement.
void CollectObjectTracks(ObjectTrackMap& map, ProjektInfo* project);
// The entries of a whose object is not in b.
void BuildObjectDifference(ObjectTrackMap& map, const ObjectTrackMap& a, const ObjectTrackMap& b);
// The objects of b that overlap an object of a on its track (not the object itself).
void BuildOverlappingObjects(ObjectTrackMap& map, const ObjectTrackMap& a, const ObjectTrackMap& b);
// Drops every object that is not in a.
void KeepCommonObjects(ObjectTrackMap& map, const ObjectTrackMap& a);
