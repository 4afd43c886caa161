// Scene-cut markers (type 4) of a source project: the frame analysis sets
// them with its values in the marker's parameter block; the capture gives
// its own notification records there. Whether a cut is a strong one (a new
// scene, not a change within one) is read from those values.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

class CImageInfo;

// The parameter block of a scene-cut marker.
struct SceneCutRecord {
    // Red, green and blue difference of the analysis, each followed by the
    // frame's change (the largest of the three).
    float scr_Values[6];
    double scr_Level;   // 5.0 from the frame analysis
    int64_t scr_Frame;  // the frame number (the capture: milliseconds)
    int32_t scr_Kind;   // SCENE_CUT_ANALYSED, or the capture's event type
    int32_t scr_Unused; // 0
};
static_assert(sizeof(SceneCutRecord) == MARKER_PARAMETER_SIZE);

// scr_Kind of the cuts the frame analysis finds; the capture's scene
// notifications carry 0.
constexpr int32_t SCENE_CUT_ANALYSED = 16;
constexpr double SCENE_CUT_LEVEL = 5.0;

// The record of a cut the analysis found at the frame.
SceneCutRecord MakeSceneCutRecord(const CImageInfo& analysis, int64_t frame);
// Adds a scene-cut marker with the record at the position; a scene-cut
// marker already there takes the record instead of a second one.
MarkerListEntry* AddCallbackMarker(ProjektInfo* project, int32_t position, const SceneCutRecord& record);
// A scene marker counts as a strong cut unless the frame analysis set it
// for a change below IMAGE_STRONG_CHANGE_SHARE.
bool IsStrongSceneCut(const MarkerListEntry* marker);
// The strong cuts among the scene-cut markers in [from, to].
int32_t CountSceneCuts(ProjektInfo* project, int32_t from, int32_t to);
// The scene-cut markers at or after the position, in order.
std::vector<const MarkerListEntry*> SceneCutMarkersFrom(ProjektInfo* project, int32_t from);
