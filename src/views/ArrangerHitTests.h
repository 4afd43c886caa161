// What lies under a point of the arranger: the track, the object on it, and
// an object's pixel extent, for the arranger's mouse handlers.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

// The point test with the right and bottom edges included.
bool PtInRectInclusive(const RECT& rect, int32_t x, int32_t y);
SampleInfo* FindTrackAtPoint(ProjektInfo* project, int32_t x, int32_t y);
// On the track under the point, from the last object backwards, the first
// whose span holds the point's position strictly inside.
PlayListEntry* FindObjectAtPoint(ProjektInfo* project, int32_t x, int32_t y);
// The same on a given track, with the objects' pixel extents from their
// start to their drawn end in the active view.
PlayListEntry* FindObjectAtPointOnTrack(ProjektInfo* project, int32_t x, int32_t y, SampleInfo* track);
// The object's left x and its track's bottom y in the active view.
bool GetObjectPixelRange(ProjektInfo* project, PlayListEntry* object, SampleInfo* track, int32_t* x, int32_t* bottom);
