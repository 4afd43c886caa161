/*
 * Finds the track under a point by testing the strip rectangles view by view and in track order;
 * the first hit wins.
 */
#include "views/TrackAtPoint.h"

#include "views/RedrawMarks.h"

#include <algorithm>

namespace {

// Right and bottom edges are outside, so a point where two strips meet belongs to one of them.
bool StripHolds(const TrackViewRect& strip, int x, int y)
{
    return x >= strip.tv_X && x < strip.tv_X + strip.tv_Width && y >= strip.tv_Top &&
           y < strip.tv_Top + strip.tv_Height;
}

} // namespace

int32_t ActiveViewSlot(const ProjektInfo* p) { return p ? std::clamp(p->pi_ActiveView, 0, 2) : 0; }

int32_t FindTrackAtPoint(ProjektInfo* p, int32_t viewIndex, int x, int y, SampleInfo** track, TrackViewRect** strip)
{
    if (track)
        *track = nullptr;
    if (strip)
        *strip = nullptr;
    if (!p)
        return -1;
    // A negative view searches the shown views; an index above 2 is taken as 2.
    const int32_t first = viewIndex < 0 ? 0 : std::min(viewIndex, 2);
    const int32_t last = viewIndex < 0 ? ShownViewCount(p) - 1 : first;
    for (int32_t view = first; view <= last; ++view) {
        int32_t index = 0;
        for (SampleInfo* t : TracksOf(p)) {
            if (IsTrackVisibleInView(p, view, t) && StripHolds(t->si_Views[view], x, y)) {
                if (track)
                    *track = t;
                if (strip)
                    *strip = &t->si_Views[view];
                return index;
            }
            // Hidden tracks count too, which keeps the index a position in the project's track
            // list.
            ++index;
        }
    }
    return -1;
}
