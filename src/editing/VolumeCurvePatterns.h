// Volume curves laid over a whole object from the settings of the
// volume-curve dialogs: a rhythmic pattern between two levels at the
// project tempo, or a curve that follows the object's own level.
#pragma once

#include "editing/VolumeCurveDialogs.h"
#include "model/records/ModelRecords.h"

// The length of one pattern period in samples: an eighth, a quarter, a half
// or a whole note (note value 0..3) at the project tempo.
int32_t VolumeCurvePeriod(const ProjektInfo* project, int noteValue);
// Replaces the object's volume curve by the one the settings describe and
// switches it on; false without object or when no curve could be made.
bool BuildVolumeCurve(ProjektInfo* project, PlayListEntry* object, const RubberCurveSettings& settings);
// The same for the curve of any effect id, its levels in that effect's range.
bool BuildRubberCurve(ProjektInfo* project, PlayListEntry* object, int32_t id, const RubberCurveSettings& settings);
// The arranger's command: the dialog for the object, then the curve with one
// undo step; false when the dialog was cancelled or could not be shown.
bool CreateVolumeCurve(ProjektInfo* project, PlayListEntry* object);
