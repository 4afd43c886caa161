// Sample positions to pixels and back in one track's view record, value to
// pixel and back, and the rounding of positions to video frames, fields,
// bars and the grid. Positions are 32-bit sample counts; every sum and
// product on the way is taken in 64 bits so that it cannot wrap, and a
// result is held inside 0 .. kMaxViewPosition.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The largest position a view shows or a zoom or scroll may store.
constexpr int64_t kMaxViewPosition = int64_t{1} << 30;
// Two positions closer than this on screen snap together.
constexpr int32_t kSnapDistancePixels = 10;

// 0 without record or for a record of no width; never negative. x outside
// the record is not clamped.
int32_t PixelToSample(const TrackViewRect* view, int32_t x);
// tv_X before the record's range, its right edge after it.
int32_t SampleToPixel(const TrackViewRect* view, int64_t position);
// -1 without record, for no width or an empty range.
int32_t SampleToPixelRounded(const TrackViewRect* view, int64_t position);
int32_t PixelToValue(const TrackViewRect* view, int32_t y);
int32_t ValueToPixel(const TrackViewRect* view, int32_t value);
// 0 for a record of no width or no range.
int32_t SamplesToPixelLength(const TrackViewRect* view, int64_t samples);
int32_t PixelsToSampleLength(const TrackViewRect* view, int64_t pixels);
// The two positions lie less than kSnapDistancePixels apart in the view.
bool IsWithinSnapDistance(int64_t a, int64_t b, const TrackViewRect* view);

// Frame and grid rounding; mode as RoundToLong's (0 down, 1 up, else nearest).
double SnapToFrameGrid(double sampleRate, double position, double frameRate, double mode);
// SnapToFrameGrid with the project's rates (the current ones without a project).
double SnapToVideoFrameInProject(ProjektInfo* project, double position, double mode);
// The frame boundary after the position: a position on a boundary moves to the next.
int32_t NextVideoFrameBoundary(ProjektInfo* project, int32_t position);
int32_t SnapToVideoField(ProjektInfo* project, int32_t position, double mode);
double SnapMillisecondsToFrame(double ms, double frameRate, double mode);
// Four-beat bars at the project's tempo (120 bpm and 44100 Hz without one).
int32_t SnapToBars(int32_t position, ProjektInfo* project, double mode);
double GetBarLengthInSamples(ProjektInfo* project);
// The grid step of a note division (below 1: the project's); at least 1.
double GetGridLengthInSamples(ProjektInfo* project, int32_t division);
