// The fused pass of an object region: read, volume curve, fade, gain and
// pan in one go into the track buffer (ShapeStereo16Into), for the objects
// whose regions need nothing else. The mixer falls back on its kernels one
// by one for all others; both give the same samples, bit for bit.
#pragma once

#include "audio/ShapeKernels.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

struct PlayState;

// Whether the object's regions may take the fused pass in this block.
bool CanFuseObject(PlayState* playState, PlayListEntry* object);

enum class FusedResult {
    Done,
    NotPlain, // the region needs the kernels one by one; nothing was written
    Failed,   // a source block was missing (traced)
};

// Reads a region of `frames` frames from arrangement position `position`
// and shapes it into target (frame 0 of the region) in one pass per source
// run, volume stretch and pan stretch. `laws` carries the fade, fixed gain
// and destination; with `curves` the volume curve (multiplier m, from curve
// position c0) comes first; with `pan` the pan curve weighs the channels
// last, and only its stretches reach the target.
FusedResult ShapeRegionFused(PlayListEntry* object, SampleInfo* track, float* target, int32_t frames, int64_t position,
                             bool curves, bool pan, int32_t c0, float m, RegionGainLaws laws);
