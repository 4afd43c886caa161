// The loop commands of selected objects (the loop cut down to the used part
// of the source, or widened to the whole source) and the tempo markers: bar
// and beat marks of a wave project turned into markers, and the bar markers
// of the objects' sources copied into an arrangement.
#pragma once

#include "model/records/ModelRecords.h"

// 1 when the object changed.
int ShrinkLoopToUsedPart(ProjektInfo* arrangement, PlayListEntry* object);
int ExpandLoopToSource(ProjektInfo* arrangement, PlayListEntry* object);
// The commands on every selected object; redraw and one undo snapshot when
// any changed.
void ApplyLoopCommandToSelection(ProjektInfo* arrangement, bool shrink);

void AddTempoMarkersFromDspMarks(ProjektInfo* project);
void DeleteTempoMarkers(ProjektInfo* project);
// Only for a selected object: its source's bar markers that fall within
// the object, at their arrangement positions.
void CopySourceBarMarkers(ProjektInfo* arrangement, PlayListEntry* object);
void RebuildBarMarkers(ProjektInfo* arrangement);
bool HasBarMarker(ProjektInfo* project);
