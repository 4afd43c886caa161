// Waveform overviews: one peak value per block of 128 frames of a sample,
// kept in the sample's overview sample (and the overview's own overview),
// so that a waveform can be drawn at any zoom from a fraction of the audio.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;
struct VPointer;

constexpr int OVERVIEW_BLOCK = 128;

// Each returns 1, also when there was nothing to do.
int BuildOverviewRange(SampleInfo* sample, int64_t start, int64_t length, bool showProgress);
int BuildOverviewsForProject(ProjektInfo* project, int64_t start, int64_t length); // 0 for null
void UpdateOverviewChainFrom(SampleInfo* sample, int64_t position);
int RebuildOverview(SampleInfo* sample, bool showProgress);
int RebuildAllOverviews(ProjektInfo* project, bool showProgress); // the sample count

// The peak of count 16-bit values (-32768 counts as -32767). Called by the
// sample views that show peaks (not built yet).
int32_t ComputePeak16(VPointer* cursor, int count);
