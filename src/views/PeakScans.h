// The smallest and largest of a run of sample values: the waveform drawing
// reduces the samples under one pixel column to one vertical line with
// them. The caller seeds a pair before a column's scan; the scans only
// widen it.
#pragma once

#include "audio/VPointer.h"

#include <cstdint>

struct IntPeakPair {
    int32_t max = 0;
    int32_t min = 0;
};

struct FloatPeakPair {
    float max = 0.0f;
    float min = 0.0f;
};

// The pairs of 8- and 16-bit samples and of float samples.
IntPeakPair& GetIntPeakPair();
FloatPeakPair& GetFloatPeakPair();

// Each reads `count` values at the pointer (pairs of a stereo sample, of
// which firstChannel takes only the left value) and leaves the pointer past
// them, going on to the next page at a page's end.
void ScanPeaks8(VPointer* pointer, int32_t count, bool firstChannel);
void ScanPeaks16(VPointer* pointer, int32_t count, bool firstChannel);
FloatPeakPair ScanPeaksFloat(VPointer* pointer, int32_t count, bool firstChannel);
