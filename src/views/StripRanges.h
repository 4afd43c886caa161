// What a view rectangle maps by itself, without a project: positions to x
// and back, values to y, pixels to samples, and whether a strip's picture
// is still the one of its ranges.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// x of a position: the record's x at or before its first position, its right
// edge after its last, else proportional (halves up).
int32_t PositionToRangeX(const TrackViewRect& record, int32_t position);
// The position of an x, never below 0; 0 for a width of 0 or less.
int32_t RangeXToPosition(const TrackViewRect& record, int32_t x);
// x of a position, not clamped; -1 for a width of 0 or less or an empty range.
int32_t SampleToRangeX(const TrackViewRect& record, int32_t position);
int32_t PixelsToSamples(const TrackViewRect& record, int32_t pixels);
// y of a value between tv_ValueTop (the top edge) and tv_ValueBottom (the
// bottom edge), clamped to the record.
int32_t ValueToY(const TrackViewRect& record, int32_t value);

// Remembers the ranges as drawn; a fast drawing (mode 2) leaves the strip
// marked as fast.
void MarkTrackViewDrawn(TrackViewRect* strip, int mode);
// The strip's picture no longer shows its ranges, or was asked to be
// redrawn, or is a fast one that a complete drawing (mode 1 or less) must
// replace.
bool IsStripStale(const TrackViewRect& strip, int mode);
