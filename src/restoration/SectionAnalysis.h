// A stretch of an object's source material as a temporary wave project, and
// a parameter set that a short-lived analysis engine computes over a
// project.
#pragma once

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;

// A copy of `length` frames of every track of the object's wave project from
// source frame `start`; null when the range leaves the object's source range
// (ending exactly at its end is inside). The caller closes it.
ProjektInfo* CreateSampleFromObjectRange(PlayListEntry* object, int64_t start, int64_t length);
// Analyses the whole project and copies the n values of parameter set 13
// (the averaged spectrum at an FFT length of n) into destination; false,
// with destination untouched, without a project or without that set.
bool ReadDspParameterSet(ProjektInfo* project, float* destination, int32_t n);
