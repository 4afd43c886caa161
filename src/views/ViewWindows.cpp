/*
 * Finds the view records the other view code works on and writes windows into them. The first
 * track's record stands for the whole project: lookups return it, and ApplyViewRangeToAllTracks
 * copies it to the other tracks. Writes of a window go through SetTrackViewWindow, which marks
 * changed records for redrawing.
 */
#include "views/ViewWindows.h"

#include "views/RedrawMarks.h"

#include "core/MainFrameServices.h"

#include <algorithm>

ProjektInfo* ProjectOrCurrent(ProjektInfo* project)
{
    if (project)
        return project;
    return GetMainFrameServices().GetCurrentProject ? GetMainFrameServices().GetCurrentProject() : nullptr;
}

// The result can index the three view slots directly, even when the stored number is out of range;
// the project must not be null.
int32_t CurrentViewIndex(const ProjektInfo* project) { return std::clamp(project->pi_ActiveView, 0, 2); }

TrackViewRect* FirstTrackView(ProjektInfo* project, int32_t viewIndex)
{
    SampleInfo* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    return first ? &first->si_Views[std::clamp(viewIndex, 0, 2)] : nullptr;
}

TrackViewRect* CurrentTrackView(ProjektInfo* project)
{
    return project ? FirstTrackView(project, CurrentViewIndex(project)) : nullptr;
}

void SetTrackViewWindow(TrackViewRect* view, const TrackViewRect& source)
{
    // An unchanged window returns early and so gets no redraw mark, which makes repeated copying
    // to all tracks cheap.
    if (view->tv_ValueTop == source.tv_ValueTop && view->tv_ValueBottom == source.tv_ValueBottom &&
        view->tv_FirstPos == source.tv_FirstPos && view->tv_LastPos == source.tv_LastPos)
        return;
    view->tv_ValueTop = source.tv_ValueTop;
    view->tv_ValueBottom = source.tv_ValueBottom;
    view->tv_FirstPos = source.tv_FirstPos;
    view->tv_LastPos = source.tv_LastPos;
    view->tv_Flags |= TV_STATE_REDRAW;
}

void ApplyViewRangeToAllTracks(ProjektInfo* project, int32_t viewIndex)
{
    TrackViewRect* first = FirstTrackView(project, viewIndex);
    if (!first)
        return;
    // The first track is visited too, but equals its own source and is left alone.
    for (SampleInfo* track : TracksOf(project))
        SetTrackViewWindow(&track->si_Views[viewIndex], *first);
}

void ResetViewScrollPositions(ProjektInfo* project)
{
    SampleInfo* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (!first)
        return;
    project->RangeInfo.ri_Left = project->RangeInfo.ri_Right = 0;
    // The value bounds of a wave project's range; in an arrangement the same
    // words hold the range's tracks.
    if (project->pi_Kind != PROJEKT_KIND_VIP) {
        // The range covers the middle half of the value bounds: 32767 and -32768 give 16383 and
        // -16384.
        project->RangeInfo.ri_Top = first->si_MaxValue / 2;
        project->RangeInfo.ri_Bottom = first->si_MinValue / 2;
    }
    TrackViewRect window{};
    window.tv_ValueTop = first->si_MaxValue;
    window.tv_ValueBottom = first->si_MinValue;
    window.tv_FirstPos = 0;
    window.tv_LastPos = project->pi_Size;
    // All the views of all tracks get the first track's value bounds, even where a track's own
    // differ.
    for (SampleInfo* track : TracksOf(project))
        for (TrackViewRect& view : track->si_Views)
            SetTrackViewWindow(&view, window);
}
