/*
 * Gives every track of a project one strip of view 0, stacked from the top, all showing the same
 * sample range from 0 to the end that ShownProjectEnd works out.
 */
#include "shell/ProjectViewLayout.h"

#include "listeners/ViewServices.h"
#include "model/Queries.h"

#include <algorithm>

int32_t ShownProjectEnd(ProjektInfo* p)
{
    // The rate stands for one second and is the shortest range shown, so an empty project still
    // gets a window. At 44100, an end of 441000 gives 463050, while an end of 0 gives 44100.
    const int32_t rate = p->pi_Periods > 0 ? p->pi_Periods : 44100;
    const int32_t end = GetProjektEnd(p, false);
    return std::max(rate, end + end / 20);
}

void LayOutSingleView(ProjektInfo* p, int32_t width, int32_t headerWidth)
{
    if (!p)
        return;
    p->pi_ViewCount = 1;
    p->pi_ActiveView = 0;
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = p->pi_SampleInfoCount;
    const int32_t end = ShownProjectEnd(p);
    int32_t index = 0;
    for (SampleInfo* track : TracksOf(p)) {
        TrackViewRect& strip = track->si_Views[0];
        // Copied before the fields are overwritten, because the redraw test below compares old
        // with new.
        const TrackViewRect before = strip;
        strip.tv_X = 0;
        strip.tv_Top = index * kSingleViewStripHeight;
        strip.tv_Width = width;
        strip.tv_Height = kSingleViewStripHeight;
        strip.tv_FirstPos = 0;
        strip.tv_LastPos = end;
        strip.tv_ValueTop = 0x7FFF;
        strip.tv_ValueBottom = -0x8000;
        strip.tv_HeaderWidth = headerWidth;
        strip.tv_Level = TV_LEVEL_STRIP;
        strip.tv_Origin = TV_ORIGIN_VIEW;
        strip.tv_ViewIndex = 0;
        if (before.tv_Top != strip.tv_Top || before.tv_Width != strip.tv_Width ||
            before.tv_HeaderWidth != strip.tv_HeaderWidth)
            GetViewServices().MarkTrackForRedraw(track, 0);
        ++index;
    }
}
