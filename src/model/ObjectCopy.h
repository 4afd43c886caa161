// Copies of objects placed into tracks: the common copy step (a new object
// filled in a copy mode, linked behind a given object and holding its
// sample) and the duplicate of an object on its own track.
#pragma once

#include "model/PlayListEntry.h" // the copy modes

// A new object copied from `source` in `mode`, linked into `track` behind
// `after` (at the head when null) and counted there, its sample locked.
// Null when no object could be allocated.
PlayListEntry* CopyObjectIntoTrack(SampleInfo* track, const PlayListEntry* source, PlayListEntry* after, uint32_t mode);

// A whole copy linked right behind the object on its track. The object
// gives its selection and duplicate mark to the copy; both carry the
// deselected mark, the copy the placed mark and a new object number.
// 1, or 0 when no object could be allocated.
int DuplicateObjectInPlace(SampleInfo* track, PlayListEntry* object);
