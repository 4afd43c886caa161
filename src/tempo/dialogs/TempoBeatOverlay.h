// The beats of a running tempo analysis drawn over the wave of the object a
// tempo dialog shows: beat lines with bar and beat numbers, the beat
// markers above the track, the play cursor and the taps.
#pragma once

#include "tempo/PhaseTracks.h"

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <span>
#include <vector>

class CDC;

struct NumberedBeat {
    int32_t position; // source samples
    int32_t bar;
    int32_t beat; // within the bar; 0 before the first bar start
    bool barStart;
    bool onset;
};

// The events of the ring in ring order, numbered within their bars; none
// when the first two positions are both 0 (nothing found yet).
std::vector<NumberedBeat> NumberBeats(const BeatEvents& events, int32_t analysisStart);

struct BeatMarkerMark {
    int32_t position;
    uint32_t status; // bit 0x1 a bar start, 0x2 a beat
};

struct BeatOverlayView {
    RECT track{};
    int32_t viewLeft = 0, viewRight = 0; // visible samples
    int32_t analysisStart = 0;
    int32_t rangeLeft = 0;
    int32_t playPosition = -1;
    bool barsShown = false; // the wizard's bar pages
    COLORREF background = RGB(192, 192, 192);
};

// The track's x of a position: its edges outside the view, linear inside.
int BeatOverlayX(const BeatOverlayView& view, int64_t position);

// Draws the overlay; the bar starts go to `barStarts`, the first one also to
// `firstBarStart` when it is earlier.
void DrawBeatOverlay(CDC& dc, const BeatOverlayView& view, const BeatEvents& events,
                     std::span<const BeatMarkerMark> markers, std::span<const int32_t> taps,
                     std::vector<int32_t>& barStarts, int32_t& firstBarStart);
