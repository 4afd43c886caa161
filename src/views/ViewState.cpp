/*
 * Keeps the first view's window in three slots stored in the project and swaps them when the draw
 * mode changes. OnDrawModeChanged compares the old and new modes' bits, saves view 0 into the slot
 * of the mode left, then may load another slot into view 0 of the tracks. Saving has to come
 * first, as both work on the same records.
 */
#include "views/ViewState.h"

#include "views/ViewModes.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include <algorithm>

namespace {

// The values of a slot, in their stored order.
enum SavedValue { kTopValue, kBottomValue, kStart, kEnd, kFirstTrack, kEndTrack };

bool IsSlot(int32_t slot) { return slot >= 0 && slot < 3; }

} // namespace

void SetViewTrackSelection(ProjektInfo* project)
{
    if (!project)
        return;
    // Slots from the view count upward keep the mark they had; an active view outside the count
    // leaves none of the visited slots marked.
    for (SampleInfo* track : TracksOf(project))
        for (int32_t i = 0; i < std::min(project->pi_ViewCount, 3); ++i)
            track->si_Views[i].tv_IsCurrentView = i == project->pi_ActiveView ? 1 : 0;
}

void SaveViewState(ProjektInfo* project, int32_t slot)
{
    // A project without tracks has no record to read, so its slot keeps the earlier contents.
    const TrackViewRect* view = FirstTrackView(project, 0);
    if (!view || !IsSlot(slot))
        return;
    int32_t* saved = project->pi_SavedViewStates[slot];
    saved[kTopValue] = view->tv_ValueTop;
    saved[kBottomValue] = view->tv_ValueBottom;
    saved[kStart] = view->tv_FirstPos;
    saved[kEnd] = view->tv_LastPos;
    saved[kFirstTrack] = project->pi_FirstVisibleTrack[0];
    saved[kEndTrack] = project->pi_EndVisibleTrack[0];
}

bool RestoreViewState(ProjektInfo* project, int32_t slot)
{
    if (!project || !IsSlot(slot))
        return false;
    const int32_t* saved = project->pi_SavedViewStates[slot];
    // A window without length marks a slot as empty, which covers one that is still all zero.
    if (saved[kStart] >= saved[kEnd])
        return false;
    // Only the value window and time range are copied out of this record, so its other zero fields
    // do not reach the tracks.
    TrackViewRect window{};
    window.tv_ValueTop = saved[kTopValue];
    window.tv_ValueBottom = saved[kBottomValue];
    window.tv_FirstPos = saved[kStart];
    window.tv_LastPos = saved[kEnd];
    for (SampleInfo* track : TracksOf(project))
        SetTrackViewWindow(&track->si_Views[0], window);
    // The storyboard slots hold track numbers too, but they are not applied.
    if (slot != VIEW_STATE_ARRANGER)
        return true;
    project->pi_FirstVisibleTrack[0] = saved[kFirstTrack];
    project->pi_EndVisibleTrack[0] = saved[kEndTrack];
    const TrackViewRect* current = FirstTrackView(project, CurrentViewIndex(project));
    if (current && current->tv_LastPos > project->pi_Size)
        SetProjectLength(project, current->tv_LastPos);
    return true;
}

void OnDrawModeChanged(ProjektInfo* project, int32_t oldMode)
{
    if (!project)
        return;
    const int32_t newMode = project->pi_DrawMode;
    const bool oldSlides = DrawModeHas(oldMode, VM_STORYBOARD), newSlides = DrawModeHas(newMode, VM_STORYBOARD);
    const bool oldStoryboard = DrawModeHas(oldMode, VM_WND_STORYBOARD);
    const bool newStoryboard = DrawModeHas(newMode, VM_WND_STORYBOARD);
    // Taken for every change except from a timeline to slides. Between two timeline modes neither
    // test below matches, so nothing is saved or restored.
    if (oldSlides || !newSlides) {
        if (oldStoryboard && !newStoryboard) {
            SaveViewState(project, VIEW_STATE_STORYBOARD);
            if (!newSlides)
                RestoreViewState(project, VIEW_STATE_ARRANGER);
            return;
        }
        if (!DrawModeHas(oldMode, VM_WND_MLSTORYBOARD) || DrawModeHas(newMode, VM_WND_MLSTORYBOARD))
            return;
        SaveViewState(project, VIEW_STATE_MULTILINE);
        if (!newSlides) {
            RestoreViewState(project, VIEW_STATE_ARRANGER);
            return;
        }
    } else {
        SaveViewState(project, VIEW_STATE_ARRANGER);
    }
    // Reached from a timeline mode or the multi-line storyboard, with the window left already
    // saved.
    if (newStoryboard)
        RestoreViewState(project, VIEW_STATE_STORYBOARD);
}
