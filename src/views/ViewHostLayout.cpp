/*
 * Turns the window area into slot rectangles, a range of visible tracks, row heights and finally
 * the strip and gadget records that drawing and hit tests use. The visible range has to be settled
 * before TrackRowHeights, which divides the height by the number of visible tracks.
 * SetTrackViewRows must then run for the tracks in ascending order, because each strip starts
 * where the one before it ends. The results are kept in the project's and the tracks' own records.
 */
#include "views/ViewHostLayout.h"

#include "views/ViewModes.h"

#include "audio/SampleBase.h"

#include "model/Queries.h"

#include <algorithm>

namespace {

// Eight template tracks show as 3, 1.5, 1.5, hidden and the rest.
constexpr int32_t kTemplateTrackCount = 8;

} // namespace

// The slots are both input and output: with three views slots[1].top is read and slots[1] is not
// written, so the caller has to fill it first.
void ComputeViewAreas(ProjektInfo* project, RECT slots[3], const RECT& area, const ViewFrameInsets& insets)
{
    if (!project)
        return;
    const int32_t count = project->pi_ViewCount;
    if (count == 3) {
        slots[2] = area;
        slots[2].top = slots[1].top;
        // Slot 2 starts 3 pixels right of the middle: an area from 0 to 800 gives 403.
        slots[2].left = area.left + (area.right - area.left) / 2 + 3;
    }
    if (count >= 1 && count <= 3) {
        RECT& slot = slots[0];
        slot = {area.left, area.top + insets.top, area.right - insets.right - 4, area.bottom - insets.bottom};
        // In a window too low for both insets the slot would turn upside down, so it takes the
        // full height instead.
        if (area.bottom - insets.bottom < area.top + insets.top) {
            slot.top = area.top;
            slot.bottom = area.bottom;
        }
    }
    slots[0].left = static_cast<int32_t>(insets.left + slots[0].left + 0.5);
}

// Works on slot 0 only and writes the project's range in place; m is the least row height and must
// be positive.
bool FitVisibleTrackRange(ProjektInfo* project, int32_t height, int32_t m, bool recompute)
{
    int32_t& first = project->pi_FirstVisibleTrack[0];
    int32_t& end = project->pi_EndVisibleTrack[0];
    const int32_t tracks = project->pi_SampleInfoCount;
    if (recompute) {
        // Aims at rows a quarter higher than m, with at least 8 tracks but no more than the
        // project has. Height 400 and m 20 give 16 rows of 25 pixels.
        int32_t d = std::min(std::max(static_cast<int32_t>(height / (m * 1.25)), 8), tracks);
        const int32_t e = d > 0 ? height / d : 0;
        d = e <= 1 ? std::min(d, height) : std::min(d, height / e);
        // The count is made even, then the range is moved up if it would pass the last track: 16
        // rows from track 20 in a project of 30 end at 30 and start at 14.
        d &= ~1;
        const int64_t reach = static_cast<int64_t>(first) + d;
        end = reach < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(reach, tracks));
        first = end - d;
    }
    if (first == end)
        return false;
    // Drops tracks until the rows reach m, restarting the range at track 0. With height 100, m 20
    // and 16 tracks, end goes 16, 8, 6, 4. It stops at 4 tracks even if the rows are still lower
    // than m, and also when rows are down to one pixel, where m is given up.
    for (;;) {
        const int32_t r = std::max(height / (end - first), 1);
        if (end <= 4 || r <= 1 || r >= m)
            return true;
        first = 0;
        end = end > 8 ? end / 2 : end - 2;
        end += end & 1;
        if (end <= 2)
            return true;
    }
}

namespace {

bool HoldsObjectsOutsideVisibleRange(ProjektInfo* project)
{
    for (int32_t i = 0; i < project->pi_SampleInfoCount; ++i)
        if (i < project->pi_FirstVisibleTrack[0] || i >= project->pi_EndVisibleTrack[0])
            if (SampleInfo* track = GetProjektTrackAt(project, i);
                track && FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
                return true;
    return false;
}

} // namespace

bool FitReadableTrackRange(ProjektInfo* project, int32_t height, int32_t readableRowHeight, bool recompute)
{
    if (!FitVisibleTrackRange(project, height, readableRowHeight, recompute))
        return false;
    // A row height of 1 ends the narrowing loop on its first pass, so the second call keeps the
    // range its recompute step sets.
    return !HoldsObjectsOutsideVisibleRange(project) || FitVisibleTrackRange(project, height, 1, true);
}

// The rows depend on the track's index in the project, not on its place in the range. Eight
// template tracks at height 320 have c 40 and get 120, 60, 60, 0, 80, 0, 0, 0.
std::vector<int32_t> TrackRowHeights(const ProjektInfo* project, int32_t height, int32_t layoutType,
                                     bool showHiddenTracks)
{
    const int32_t first = project->pi_FirstVisibleTrack[0], end = project->pi_EndVisibleTrack[0];
    std::vector<int32_t> rows;
    if (end <= first)
        return rows;
    const bool storyboard = IsProjectInSlideLayout(project);
    const int32_t c = storyboard ? height : std::max(height / (end - first), 1);
    const bool templateLayout = IsTrackLayoutType(layoutType);
    const bool eightTemplateTracks = templateLayout && !showHiddenTracks &&
                                     project->pi_SampleInfoCount == kTemplateTrackCount;
    // The sum of the rows so far lets one row absorb what the integer division lost: three plain
    // tracks at height 100 get 33, 33 and 34.
    int32_t sum = 0;
    for (int32_t i = first; i < end; ++i) {
        const bool last = i == end - 1;
        int32_t f = c;
        if (storyboard)
            f = IsStoryboardViewMode(i, project) ? c : 0;
        else if (eightTemplateTracks)
            f = i == 0 ? 3 * c : i == 1 || i == 2 ? static_cast<int32_t>(1.5 * c) : i == 4 ? height - sum : 0;
        else if (templateLayout)
            f = i == 0 ? 2 * c : i == 3 ? 0 : last ? height - sum : c;
        else if (last)
            f = height - sum;
        sum += f;
        rows.push_back(f);
    }
    return rows;
}

void SetTrackViewRows(ProjektInfo* project, SampleInfo* track, int32_t trackIndex, const RECT slots[3], int32_t height)
{
    for (int32_t i = 0; i < std::min(project->pi_ViewCount, 3); ++i) {
        TrackViewRect& strip = track->si_Views[i];
        const TrackViewRect before = strip;
        strip.tv_X = slots[i].left;
        strip.tv_Width = slots[i].right - slots[i].left;
        strip.tv_Top = slots[i].top;
        strip.tv_Height = height;
        // The first visible track keeps the slot's top; a later one reads its predecessor's strip,
        // which must already hold the new layout.
        if (trackIndex > project->pi_FirstVisibleTrack[i] && trackIndex > 0)
            if (const SampleInfo* previous = GetProjektTrackAt(project, trackIndex - 1))
                strip.tv_Top = previous->si_Views[i].tv_Top + previous->si_Views[i].tv_Height;
        strip.tv_Level = TV_LEVEL_STRIP;
        strip.tv_Origin = TV_ORIGIN_VIEW;
        strip.tv_ViewIndex = i;
        // Only a strip that moved or changed size is marked, and the flags it already has are
        // kept.
        if (before.tv_Top != strip.tv_Top || before.tv_Height != strip.tv_Height || before.tv_X != strip.tv_X ||
            before.tv_Width != strip.tv_Width)
            strip.tv_Flags |= TV_STATE_REDRAW;
    }
}

void LayoutViewGadgets(ProjektInfo* project, int32_t slot, const RECT& slotRect)
{
    if (!project || slot < 0 || slot > 2)
        return;
    const int32_t size = kGadgetBandHeight;
    // Gadgets 3 to 5 belong to views 0 to 2, the same mapping as ScrollGadgetOf. The record is
    // cleared first, so nothing of its old state survives.
    TrackViewRect& bar = project->pi_Gadgets[slot + 3].vg_Rect;
    bar = TrackViewRect{};
    bar.tv_X = slotRect.left + size;
    bar.tv_Width = std::max<int32_t>(slotRect.right - slotRect.left - 2 * size, 0);
    bar.tv_Top = slotRect.bottom;
    bar.tv_Height = size;
    bar.tv_ViewIndex = slot;
    bar.tv_Flags = TV_STATE_REDRAW;
    // The buttons take the two ends the bar leaves free: a slot from 0 to 500 puts them at 0 and
    // 486, with a bar 472 wide from 14.
    const int32_t lefts[] = {static_cast<int32_t>(slotRect.left), static_cast<int32_t>(slotRect.right) - size};
    const int32_t buttons[] = {kStepBackButton, kStepForwardButton};
    for (int k = 0; k < 2; ++k) {
        ViewButton& button = project->pi_ViewButtons[buttons[k]][slot];
        button.vb_X = lefts[k];
        button.vb_Y = slotRect.bottom;
        button.vb_Width = size;
        button.vb_Height = size;
    }
}
