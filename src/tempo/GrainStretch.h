// Lengthening or shortening a grain without changing its pitch: the grain
// is cut into segments that are laid down spaced apart (longer) or
// overlapping (shorter), each crossfaded into the one before it.
#pragma once

#include <cstdint>

// Adds the grain of `length` stereo frames, stretched by `factor`, into
// `out` (room for the stretched length); crossfades of `crossfade` frames.
// Returns the stretched length, trunc(length × factor).
int32_t StretchGrainFloat(int32_t length, const float* in, float* out, double factor, int32_t crossfade);
int32_t StretchGrain16(int32_t length, const int16_t* in, int16_t* out, double factor, int32_t crossfade);
