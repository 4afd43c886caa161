// The waveform of an audio sample in a view rectangle: one vertical line per
// pixel column from the smallest to the largest value under it, or, zoomed
// in, from the baseline to the value. The rectangle gives the range of
// values (tv_FirstPos..tv_LastPos, counted in frames) and the value range
// of its edges (tv_ValueTop, tv_ValueBottom).
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <cstdint>

// One channel of the sample. `second` marks the boundaries between values
// zoomed in far and the value levels of a small value range; none when it
// is SKIN_COLOR_NONE. A colour of SKIN_COLOR_NONE draws only the levels.
void DrawView(CDC* dc, ProjektInfo* project, SampleInfo* sample, const TrackViewRect& rect, COLORREF colour,
              COLORREF second, int channel);
// The two channels of a stereo wave project one above the other when the
// view mode shows them apart (and flags lack bit 0x1), else channel 0 over
// the whole rectangle.
void DrawWaveformChannels(CDC* dc, ProjektInfo* project, SampleInfo* sample, const TrackViewRect& rect, COLORREF colour,
                          COLORREF second, uint32_t flags);
