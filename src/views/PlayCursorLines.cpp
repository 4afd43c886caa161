/*
 * Draws and erases position lines across the visible tracks of the shown views, and selects a
 * range by a click. What was drawn last is remembered so that the next call can erase it: play
 * lines in a map by project, edit lines in one record for the whole program. A play line goes from
 * MovePlayLine down through the view functions to DrawCursorLineInTrack, which checks the
 * suppression flag and the view's window. Edit lines go their own way through DrawEditLines and do
 * not look at that flag.
 */
#include "views/PlayCursorLines.h"

#include "views/ArrangementRedraw.h"
#include "views/DrawingContexts.h"
#include "views/MarkerDrawing.h"
#include "views/RedrawMarks.h"
#include "views/RangeCursor.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewWindows.h"
#include "views/ViewZoom.h"

#include "audio/TempoServices.h"
#include "model/Projekt.h"
#include "core/ProgramOptions.h"
#include "platform/user/Input.h"
#include "model/Markers.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool g_cursorLinesSuppressed = false;
constexpr uint32_t kFollowPlayLine = 0x1; // the program option that scrolls with playback

// Where each project's play line was drawn last. A project made later at a
// gone one's address only erases a line that is not there.
std::unordered_map<const ProjektInfo*, int32_t>& DrawnPlayLines()
{
    static std::unordered_map<const ProjektInfo*, int32_t> drawn;
    return drawn;
}

// The strip above and below a track's top that selects ranges.
constexpr int kRangeStripAbove = 10, kRangeStripBelow = 2;

bool InWindow(const TrackViewRect& strip, int32_t position)
{
    // Both ends count as inside, so a line on the window's last position is still drawn.
    return position >= strip.tv_FirstPos && position <= strip.tv_LastPos;
}

// Where the edit position lines were drawn last.
struct EditLines {
    ProjektInfo* project = nullptr;
    int32_t positions[2] = {-1, -1};
};
EditLines g_editLines;

void DrawEditLines(const EditLines& lines, bool erase)
{
    ProjektInfo* project = lines.project;
    for (int32_t view = 0; view < ShownViewCount(project); ++view) {
        CDC* dc = GetViewDC(project, view);
        if (!dc)
            continue;
        // One DC serves all tracks of the view and is given back after the last one.
        ForVisibleTracks(project, view, [&](SampleInfo* track, bool) {
            for (int32_t position : lines.positions)
                DrawPositionLine(dc, project, track, track->si_Views[view], position, erase, GetCursorColor());
        });
        ReleaseViewDC(project, view, dc);
    }
}

} // namespace

void DrawEditPositionLines(ProjektInfo* project, int32_t first, int32_t second)
{
    // The project the lines were drawn in may have closed since.
    if (g_editLines.project && IsValidProjekt(g_editLines.project))
        DrawEditLines(g_editLines, true);
    // Cleared before the test below, so that a call which only erases leaves nothing for the next
    // call to erase.
    g_editLines = {};
    if (!project || first < 0)
        return;
    g_editLines = {project, {first, second}};
    DrawEditLines(g_editLines, false);
}

void SetCursorLinesSuppressed(bool suppressed) { g_cursorLinesSuppressed = suppressed; }

void DrawCursorLineInTrack(ProjektInfo* project, SampleInfo* track, int32_t viewIndex, int32_t newPosition,
                           int32_t oldPosition, CDC* dc)
{
    // The index picks an entry of si_Views, so a value outside 0 to 2 has to end here, before the
    // record is read.
    if (!project || !track || viewIndex < 0 || viewIndex > 2 || g_cursorLinesSuppressed ||
        GetTempoServices().GetBpmDialogState())
        return;
    // Only a DC taken here is released at the end; one passed in stays with the caller.
    CDC* target = dc ? dc : GetViewDC(project, viewIndex);
    if (!target)
        return;
    const TrackViewRect& strip = track->si_Views[viewIndex];
    // The old line goes first: when both positions share pixels, erasing last would take away the
    // new line.
    if (oldPosition >= 0 && InWindow(strip, oldPosition))
        DrawPositionLine(target, project, track, strip, oldPosition, true, GetCursorColor());
    if (newPosition >= 0 && InWindow(strip, newPosition))
        DrawPositionLine(target, project, track, strip, newPosition, false, GetCursorColor());
    if (!dc)
        ReleaseViewDC(project, viewIndex, target);
}

void DrawCursorInView(ProjektInfo* project, int32_t newPosition, int32_t oldPosition, int32_t viewIndex, CDC* dc)
{
    if (project)
        ForVisibleTracks(project, viewIndex, [&](SampleInfo* track, bool) {
            DrawCursorLineInTrack(project, track, viewIndex, newPosition, oldPosition, dc);
        });
}

void DrawPlayCursorInAllViews(ProjektInfo* project, int32_t newPosition, int32_t oldPosition)
{
    if (project)
        for (int32_t view = 0; view < ShownViewCount(project); ++view)
            DrawCursorInView(project, newPosition, oldPosition, view, nullptr);
}

void MovePlayLine(ProjektInfo* project, int32_t position)
{
    if (!project)
        return;
    auto& drawn = DrawnPlayLines();
    const auto last = drawn.find(project);
    const int32_t old = last != drawn.end() ? last->second : GetPlayCursorPos(project);
    // The high bit is set while the button is down, so the view does not scroll away under a drag.
    if ((ProgramOptionFlags() & kFollowPlayLine) && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
        if (SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList)) {
            TrackViewRect& strip = first->si_Views[std::clamp<int32_t>(CurrentViewIndex(project), 0, 2)];
            // A redraw of the scrolled view draws the line itself.
            if (position >= 0 && !InWindow(strip, position)) {
                ScrollViewToPosition(project, &strip, position, SCROLL_ALIGN_LEFT, 0);
                // The position is stored although nothing is drawn here, because the next move has
                // to erase the line that the redraw put there.
                drawn[project] = position;
                return;
            }
        }
    }
    DrawPlayCursorInAllViews(project, position, old);
    // A negative position is stored too; the next call then finds an old position below 0 and
    // erases nothing, instead of falling back to the play cursor.
    drawn[project] = position;
}

int SelectRangeAt(ProjektInfo* project, int x, int y)
{
    SampleInfo* first = project && project->pi_Kind == PROJEKT_KIND_VIP
                            ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList)
                            : nullptr;
    if (!first)
        return 0;
    for (int32_t v = 0; v < ShownViewCount(project); ++v) {
        const TrackViewRect& view = first->si_Views[v];
        if (x < view.tv_X || x > view.tv_X + view.tv_Width || y < view.tv_Top - kRangeStripAbove ||
            y > view.tv_Top + kRangeStripBelow)
            continue;
        const int32_t at = ViewXToSampleClamped(x, view, project);
        int32_t left = 0, right = project->pi_Size;
        // Ranges ending before the click raise the left bound and ranges starting after it lower
        // the right one, so the list needs no order to find a gap. With ranges 100 to 200 and 500
        // to 600 in a project of 1000 samples, a click at 300 selects 200 to 500, and one at 150
        // selects the first range itself. Where ranges overlap, the first in the list that holds
        // the click wins.
        for (RangeListEntry* range : ListWalk<RangeListEntry>(&project->pi_RangeList)) {
            if (range->rle_Start <= at && at <= range->rle_End) {
                left = range->rle_Start;
                right = range->rle_End;
                break;
            }
            if (range->rle_End < at)
                left = std::max(left, range->rle_End);
            else
                right = std::min(right, range->rle_Start);
        }
        SetStartEndMarkers(project, left, right);
        DrawMarkersInViews(project, nullptr, -1, 1);
        return 1;
    }
    return 0;
}
