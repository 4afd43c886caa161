// The mixer's and the wave-file code's own helpers around the service tables
// they call: the objects' curves and markers through the model's entries.
#pragma once

#include "listeners/ListenerEvents.h"
#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

struct PlayState;
struct PlayUnit;

struct MixCurvePoint {
    int32_t position; // stored units (source samples scaled by the time factor)
    int32_t value;
};

struct BeatMarkerValue {
    uint32_t status;
    uint32_t position;
};

// A marker handed to an object's source chain with the pulled data.
struct StreamMarker {
    int64_t position; // output frames from the start of the call's block
    char name[30];    // at most 29 characters
    int32_t value;    // -1 none, -2 stream information
};

// The hooks with their neutral answers.
ProjektInfo* MixHookPlayingProject();
bool MixHookExportRunning();
float MixHookTimeFactor(PlayListEntry* object, uint32_t flag);
double MixHookMasterTempoFactor(ProjektInfo* project);
