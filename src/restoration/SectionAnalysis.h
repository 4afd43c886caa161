// A stretch of an object's sample as a temporary wave project, and its
// averaged magnitude spectrum through a short-lived analysis engine.
#pragma once

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;

// A copy of `length` frames of the object's sample from a source frame;
// null when the range leaves the object's sample range. The caller closes it.
ProjektInfo* MakeSampleSection(ProjektInfo* project, PlayListEntry* object, int64_t position, int64_t length);
// The spectrum of the whole section at an FFT length of `count`: `count`
// values of the analysis into target; false without section or target.
bool AnalyseSectionSpectrum(ProjektInfo* section, float* target, int32_t count);
