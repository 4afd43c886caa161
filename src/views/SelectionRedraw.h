// Drawing what a change of selection changes: after the selection of
// objects changed (select all, in a range, the next or the previous one...)
// the drawn state of every object is brought in line with it and what shows
// the selection is drawn again, a single object in place where it can be.
#pragma once

#include "model/records/ModelRecords.h"

// The number of tracks walked; 0 without a project.
int32_t ResetTrackObjectStates(ProjektInfo* project);
// Draws the selection of one object in one view again: its decorations over
// the strip's cached picture, or else the whole strip.
void MarkPlayList(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, TrackViewRect* strip);
// Draws the track's strip again in every view that shows it.
void RedrawTrackInAllViews(ProjektInfo* project, SampleInfo* track);
