/*
 * Moves a project from one draw mode to another while keeping what the user was looking at in
 * view. SwitchViewMode settles the new mode, leaves a maximised arranger layout if need be, stores
 * the mode, adjusts the visible range and then has the view activate it. The storyboard flag and
 * the last mode are program-wide, so they describe the latest update and not a particular project.
 */
#include "views/windows/DrawModeSwitch.h"

#include "views/ArrangementRedraw.h"
#include "views/RedrawMarks.h"
#include "views/SkinPieces.h"
#include "views/ViewModes.h"
#include "views/ViewState.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"
#include "views/windows/Tev4View.h"

#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "mainframe/MainFrameAccess.h"
#include "model/ProjectAccessors.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"

namespace {

// An object that is not a slide of the storyboard.
constexpr uint32_t kNotASlide = 0x10000;
constexpr uint32_t kAlternativeArranger = 0x1;
// Slides in one view while the skin gives no slide width.
constexpr int32_t kSlidesPerView = 6;
constexpr uint32_t kEmbeddedLayout = 0x1;
constexpr int kMaximisedArrangerLayout = 257;

bool g_storyboardActive = false;
int32_t g_lastDrawMode = 0;

bool IsPrincipal(int32_t mode)
{
    return mode == FirstDrawModeWith(VM_ARRANGER_DEFAULT) || mode == FirstDrawModeWith(VM_ARRANGER_ALT);
}

int32_t NextModeInCycle(int32_t current)
{
    // The walk wraps to 0 after the last mode and stops there even if mode 0 is marked
    // VM_NO_CYCLE, so it cannot run forever. Coming from a storyboard mode, such a stop is
    // replaced by the principal arranger mode.
    int32_t next = current;
    do
        next = (next + 1) % kViewModeCount;
    while (next != 0 && DrawModeHas(next, VM_NO_CYCLE));
    if (DrawModeHas(current, VM_STORYBOARD) && DrawModeHas(next, VM_NO_CYCLE))
        next = PrincipalArrangerMode();
    return next;
}

// How many slides the strip shows side by side.
int32_t SlidesPerView(const TrackViewRect& strip)
{
    // Only whole slides count: a strip 900 wide with slides of 200 gives 4.
    const int32_t slideWidth = GetStoryboardSlideWidth(true);
    return slideWidth > 0 ? strip.tv_Width / slideWidth : kSlidesPerView;
}

// The maximised arranger ends with a switch to a mode that does not keep it.
void LeaveMaximisedArranger(int32_t next)
{
    MainFrameServices& frame = GetMainFrameServices();
    if (!DrawModeHas(next, VM_KEEP_LAYOUT) && (frame.GetCurrentLayoutOptions() & kEmbeddedLayout) &&
        frame.GetCurrentLayoutNumber() == kMaximisedArrangerLayout)
        frame.SetCurrentLayout(frame.GetSavedLayoutNumber());
}

// What the old mode showed of the first track: the object at its left edge
// and the first selected object from there on that starts in view.
struct ShownObjects {
    int32_t start = 0, end = 0;
    PlayListEntry* atStart = nullptr;
    PlayListEntry* selected = nullptr;
};

ShownObjects FindShownObjects(ProjektInfo* project)
{
    ShownObjects shown;
    const TrackViewRect* view = GetCurrentTrackViewData(project);
    if (!view)
        return shown;
    shown.start = view->tv_FirstPos;
    shown.end = view->tv_LastPos;
    shown.atStart = FindObjectAtTimeOnTrack(project, shown.start, 0);
    // The walk begins with the object lying across the left edge, which may start before the view
    // does. It ends at the first object starting at or after the right edge, so it relies on the
    // track being in time order.
    for (PlayListEntry* object = shown.atStart; object && object->ple_StartZeit < shown.end; object = NextEntry(object))
        if (object->ple_Flags & PLE_SELECTED) {
            shown.selected = object;
            break;
        }
    return shown;
}

// The new mode keeps in view the selected object, or else the object the old
// mode began with; slides that all fit show the whole project from track 0.
void AdjustViewAfterModeSwitch(ProjektInfo* project, int32_t oldMode)
{
    // Must be read before OnDrawModeChanged, as the test below compares the old range with the one
    // found afterwards.
    const ShownObjects shown = FindShownObjects(project);
    OnDrawModeChanged(project, oldMode);
    const int32_t mode = project->pi_DrawMode;
    TrackViewRect* first = FirstTrackView(project, 0);
    if (DrawModeHas(mode, VM_WND_MLSTORYBOARD) || !first)
        return;
    PlayListEntry* target = shown.selected;
    if (!target && shown.atStart) {
        // The old first object is brought back only if the view has clearly moved. With an old
        // range of 1000 to 5000, an object now at the left edge starting at 1200 triggers the
        // scroll, and so does one ending at 5000 or later. One from 0 to 4000 does not, and the
        // position stays.
        const PlayListEntry* now = FindObjectAtTimeOnTrack(project, first->tv_FirstPos, 0);
        if (now && (now->ple_EndZeit >= shown.end || now->ple_StartZeit > shown.start))
            target = shown.atStart;
    }
    if (target)
        ScrollViewToPosition(project, first, target->ple_StartZeit, SCROLL_ALIGN_LEFT, SCROLL_NO_REDRAW);
    if (DrawModeHas(mode, VM_STORYBOARD) && CountStoryboardSlides(project) <= SlidesPerView(*first)) {
        first->tv_FirstPos = 0;
        first->tv_LastPos = project->pi_Size;
        // The end is shifted before the first track is zeroed, since it needs the old value:
        // tracks 3 to 7 become 0 to 4.
        project->pi_EndVisibleTrack[0] -= project->pi_FirstVisibleTrack[0];
        project->pi_FirstVisibleTrack[0] = 0;
    }
    ApplyViewRangeToAllTracks(project, 0);
}

void ShowModeOf(ProjektInfo* project)
{
    MarkTracksForRedraw(project, -1);
    if (CTev4View* host = CTev4View::OfProject(project)) {
        host->ActivateViewMode(project->pi_DrawMode, true);
        host->SetMyViews(true);
    }
}

} // namespace

int32_t PrincipalArrangerMode()
{
    return FirstDrawModeWith((GetArrangerDrawModeOptions() & kAlternativeArranger) ? VM_ARRANGER_ALT
                                                                                   : VM_ARRANGER_DEFAULT);
}

bool SwitchViewMode(ProjektInfo* project, int32_t requested, bool refresh)
{
    if (!project)
        return false;
    const int32_t current = project->pi_DrawMode;
    // Any number outside the valid modes, not just -1, asks for the next mode in the cycle.
    int32_t next = requested >= 0 && requested < kViewModeCount ? requested : NextModeInCycle(current);
    if (next == current)
        return false;
    LeaveMaximisedArranger(next);
    // A change between the two principal arranger modes carries the other shown arrangements
    // along. This project is left out because its range is adjusted below first.
    if (IsPrincipal(next) && IsPrincipal(current) && SampleBase) {
        for (ProjektInfo* arrangement : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            if (arrangement != project && HasProjektView(arrangement)) {
                arrangement->pi_DrawMode = next;
                ShowModeOf(arrangement);
            }
    }
    // The mode is stored first because the next two calls read it from the project; the old one is
    // passed on separately.
    project->pi_DrawMode = next;
    UpdateStoryboardFlag(project);
    AdjustViewAfterModeSwitch(project, current);
    g_lastDrawMode = next;
    ShowModeOf(project);
    if (refresh)
        RefreshProjectViewsAfterChange(project);
    return true;
}

void ToggleViewModeOption(ProjektInfo* current, bool refresh)
{
    // The setting is flipped and saved before PrincipalArrangerMode reads it, and it stays flipped
    // when there is no project to switch or a storyboard is showing.
    const uint32_t options = GetArrangerDrawModeOptions() ^ kAlternativeArranger;
    SetArrangerDrawModeOptions(options);
    if (current && !DrawModeHas(current->pi_DrawMode, VM_STORYBOARD))
        SwitchViewMode(current, PrincipalArrangerMode(), refresh);
}

void UpdateStoryboardFlag(ProjektInfo* project)
{
    // Projects of other kinds leave the flag untouched.
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        g_storyboardActive = DrawModeHas(project->pi_DrawMode, VM_STORYBOARD);
}

bool IsStoryboardActive() { return g_storyboardActive; }

void RefreshArrangerDisplayMode()
{
    if (!g_storyboardActive) {
        RedrawArrangement(GetCurrentProject(), 0);
        return;
    }
    if (SampleBase)
        for (ProjektInfo* arrangement : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
            if (HasProjektView(arrangement))
                RedrawArrangement(arrangement, REDRAW_WITHOUT_VIDEO);
}

int32_t CountStoryboardSlides(ProjektInfo* project)
{
    SampleInfo* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    int32_t slides = 0;
    if (first)
        for (PlayListEntry* object : ObjectsOf(first))
            slides += (object->ple_Flags & kNotASlide) ? 0 : 1;
    return slides;
}

int32_t GetLastDrawMode() { return g_lastDrawMode; }
