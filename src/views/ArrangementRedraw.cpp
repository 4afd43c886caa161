#include "views/ArrangementRedraw.h"

#include "views/DrawingDriver.h"
#include "views/RedrawMarks.h"

#include "audio/EmptyObjects.h"

int RedrawArrangement(ProjektInfo* p, int)
{
    if (!p || p->pi_SampleInfoCount <= 0)
        return 0;
    RemoveEmptyObjects(p);
    MarkAllTracksForRedraw(p, -1);
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        ForVisibleTracks(p, view, [&](SampleInfo* track, bool first) {
            DrawOneCompleteView(nullptr, p, track, &track->si_Views[view], first, 0, DRAW_MODE_NORMAL, "CS", 2636);
        });
    return 1;
}
