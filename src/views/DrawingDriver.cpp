/*
 * Draws the strips of a project's tracks into its views. A full draw renders a strip into its
 * cached bitmap through the track's memory DC and then copies that bitmap to the view; a quick
 * draw first tries to copy a cached picture and falls back to the full draw. A drawing registered
 * for the project is asked before either, and the built-in code runs only when it answers below
 * zero. One process-wide counter admits a single full draw at a time, and both kinds of draw give
 * up while it is raised. The loops over views and tracks at the end are built on these two draws.
 */
#include "views/DrawingDriver.h"

#include "views/ArrangementRedraw.h"
#include "views/Captions.h"
#include "views/DrawingContexts.h"
#include "views/ObjectDrawing.h"
#include "views/RedrawMarks.h"
#include "views/StripBackgrounds.h"
#include "views/StripComposition.h"
#include "views/StripRanges.h"
#include "views/TimeRuler.h"
#include "views/TrackHeaders.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewGadgets.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Timer.h"

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// A longer name of the caller loses its tail when it is stored.
constexpr size_t kCallerFileLength = 259;

// The running DrawOneCompleteView; a second call while one runs comes from
// message handling during the drawing (a paint) and is refused.
std::atomic<int> g_running{0};
// Written only after the check that no draw is running, so while one runs it names that draw's
// caller for the trace of a refused call.
std::string g_runningFile;
long g_runningLine = 0;
// Counts strips rendered into their cache here; strips a registered drawing has handled and plain
// copies of a cache do not count.
std::atomic<int64_t> g_stripsDrawn{0};
// Holds plain pointers and deletes none of them: a drawing has to be taken out with
// SetProjectViewDrawing(p, nullptr) before it is destroyed, or the next draw calls through a dead
// pointer.
std::map<const ProjektInfo*, IProjectViewDrawing*> g_viewDrawings;

// Restores the project's view-mode entry, which drawing may change for a
// while.
class SavedViewMode {
public:
    // The entry is looked up once and its address kept, so the destructor restores the same entry
    // even if pi_DrawMode has changed meanwhile. Without an entry nothing is saved or restored.
    explicit SavedViewMode(const ProjektInfo* p) : m_entry(GetViewModeEntry(p->pi_DrawMode))
    {
        if (m_entry)
            m_saved = *m_entry;
    }
    // Puts the whole entry back, so every change made to it during the scope is lost, not just the
    // flags.
    ~SavedViewMode()
    {
        if (m_entry)
            *m_entry = m_saved;
    }
    // A copy would write the saved entry back a second time, perhaps over a later change.
    SavedViewMode(const SavedViewMode&) = delete;
    SavedViewMode& operator=(const SavedViewMode&) = delete;

private:
    ViewModeEntry* m_entry;
    ViewModeEntry m_saved;
};

// The view DC taken here when the caller gave none.
class ViewDC {
public:
    // Only a DC taken here is released by the destructor; one passed in stays the caller's.
    ViewDC(CDC* given, ProjektInfo* p, int32_t view)
        : m_project(p), m_view(view), m_dc(given ? given : GetViewDC(p, view)), m_taken(!given)
    {
    }
    ~ViewDC()
    {
        if (m_taken && m_dc)
            ReleaseViewDC(m_project, m_view, m_dc);
    }
    ViewDC(const ViewDC&) = delete;
    ViewDC& operator=(const ViewDC&) = delete;
    // None when the caller gave no DC and the view has none, so users test it before drawing.
    CDC* Get() const { return m_dc; }

private:
    ProjektInfo* m_project;
    int32_t m_view;
    CDC* m_dc;
    bool m_taken;
};

// Which cached bitmap is copied: that of the strip's own view, or the one view 0 keeps for the
// same track.
enum class CopySource { Cache, ViewZeroCache };

// Copies the part of the strip's cached picture that the DC shows. An empty
// intersection counts as copied.
bool CopyStripToScreen(CDC* viewDC, ProjektInfo* p, SampleInfo* track, TrackViewRect* strip, CopySource source,
                       int mode)
{
    // Only the answer matters here; CopyTrackDCToView is handed the whole strip and finds the
    // shown part itself.
    RECT visible{};
    if (!ClipRectToDC(viewDC, *strip, &visible))
        return true;
    // The cached picture goes to the screen as it is: copying it first would
    // show the same pixels.
    CBitmap** slot = &CachedStrip(track, source == CopySource::Cache ? strip->tv_ViewIndex : 0);
    // Both kinds leave the cached picture as it is, and the flag makes a cache of other ranges
    // fail. The false returned then sends DrawOneCompleteViewQuick on to its next source.
    const TrackDCKind kind = source == CopySource::Cache ? TrackDCKind::OntoCache : TrackDCKind::ViewZeroCache;
    HGDIOBJ old = nullptr;
    if (!PrepareTrackDC(p, track, *strip, mode, viewDC, slot, &old, kind, TRACK_DC_UP_TO_DATE))
        return false;
    CopyTrackDCToView(viewDC, track, *strip);
    // The bitmap is retained because it is still the cache; the slot must be the one given to
    // PrepareTrackDC.
    ReleaseTrackDC(track, slot, old, true);
    return true;
}

void DrawMarkersIfAsked(ProjektInfo* p, bool drawMarkers)
{
    // The loops over the tracks ask for this on the first visible track only, so the markers are
    // drawn once for a view and not once for each strip.
    if (drawMarkers)
        GetViewServices().DrawMarkersInViews(p);
}

// The region of the rectangles, made in one step (a rectangle at a time
// would take as many steps as the region has rectangles, for each one).
HRGN RegionOfRects(const std::vector<RECT>& rects)
{
    // A header of 32 bytes followed by 16 for each rectangle: three rectangles make 80 bytes. The
    // vector starts zeroed, which leaves the header's remaining fields at zero. The caller owns
    // the region returned and must delete it.
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = DWORD(rects.size());
    std::copy(rects.begin(), rects.end(), reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER)));
    return ::ExtCreateRegion(nullptr, DWORD(data.size()), region);
}

// The background of the strip but where the DC (a memory DC with its origin
// at the strip's) gets or keeps pictures.
void DrawBackgroundAround(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& whole,
                          const std::vector<RECT>& pictures)
{
    // With no pictures there is no region, and the background fills the whole strip.
    HRGN covered = pictures.empty() ? nullptr : RegionOfRects(pictures);
    if (covered)
        ::ExtSelectClipRgn(dc->GetSafeHdc(), covered, RGN_DIFF);
    DrawTrackBackground(dc, p, track, whole, kTrackBackgroundColour);
    if (covered) {
        // The clip has to go before the objects are drawn, or they could not paint in the very
        // places left out.
        dc->SelectClipRgn(nullptr);
        ::DeleteObject(covered);
    }
}

// The background of the strip inside the rectangles only.
void DrawBackgroundInside(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& whole,
                          const std::vector<RECT>& places)
{
    // No places means nothing to repair, so neither a region nor a fill is made.
    if (places.empty())
        return;
    HRGN inside = RegionOfRects(places);
    ::ExtSelectClipRgn(dc->GetSafeHdc(), inside, RGN_COPY);
    // The whole strip is passed as in DrawBackgroundAround; the clip alone limits what changes.
    DrawTrackBackground(dc, p, track, whole, kTrackBackgroundColour);
    dc->SelectClipRgn(nullptr);
    ::DeleteObject(inside);
}

// The strip's picture drawn into its cache. What the cache shows already of
// it stays as it is: the objects pass names the copies of saved pictures it
// would make, the cache's record those it holds.
void DrawStripIntoCache(CDC* viewDC, ProjektInfo* p, SampleInfo* track, TrackViewRect* strip, bool drawRuler,
                        uint32_t flags, int mode)
{
    // Needs the track DC prepared with the cache selected, as DrawOneCompleteView does just
    // before. The order is fixed: background, objects, then hint, transitions and grid on top.
    CDC* dc = TrackDC(track);
    // Read after PrepareTrackDC, which may have made or resized the bitmap in this slot.
    CBitmap* cache = CachedStrip(track, strip->tv_ViewIndex);
    TrackViewRect whole{};
    GetObjectViewRect(&whole, *strip, nullptr, track, p, TV_LEVEL_STRIP, TV_ORIGIN_STRIP, 0);
    TrackViewRect content{};
    GetObjectViewRect(&content, *strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    const bool movie = p->pi_Kind == PROJEKT_KIND_VIP;
    std::optional<TrackObjectsPass> objects;
    StripDrawing planned{};
    // Stays at its defaults when there is no objects pass; such a strip also ends in
    // ForgetStripDrawing, so nothing is recorded for it.
    StripKept kept;
    if (movie && content.tv_Height > 0) {
        objects.emplace(viewDC, strip, dc, content, p, track, flags, mode);
        // Describes what this draw will leave in the cache. It is compared with the cache's record
        // now and becomes the new record at the end. Right and bottom are exclusive: a strip at
        // (0, 0), 400 wide and 60 high, gives 0, 0, 400, 60.
        planned = StripDrawing{
            PlainTrackBackground(p, track, whole, kTrackBackgroundColour),
            RECT{whole.tv_X, whole.tv_Top, whole.tv_X + whole.tv_Width, whole.tv_Top + whole.tv_Height},
            objects->PlainCopies(), objects->OnlyPlainCopies()};
        kept = StripPartsKept(cache, planned);
    }
    // Under the objects' pictures the background would not show; a narrow
    // one costs more to leave out of the fill than to draw over.
    constexpr int32_t kWidePicture = 32;
    if (!kept.background)
        DrawBackgroundAround(dc, p, track, whole,
                             objects ? objects->RectsToLeaveOut(kept.copies, kWidePicture) : std::vector<RECT>{});
    // The argument is evaluated first: Draw paints the objects and returns the places that still
    // need background, which are then filled.
    if (objects)
        DrawBackgroundInside(dc, p, track, whole, objects->Draw(kept.copies));
    // Taken right after the objects so that the test at the end can tell whether anything was
    // drawn over them. If it reads 7 here and the grid moves it to 8, the record is dropped and
    // the next draw does not rely on these pixels.
    const DWORD objectsDrawn = GdiGetBitmapGeneration(BitmapHandle(cache));
    if (movie) {
        DrawEmptyProjectHint(p, track, *strip, dc);
        if (!IsProjectInSlideLayout(p) || IsObjectInStoryboardMode(track, p))
            DrawTransitionsOfTrack(viewDC, strip, dc, content, p, track);
    }
    if (p->pi_ShowGrid)
        DrawTimeGrid(dc, p, content, drawRuler, flags, RULER_DEFAULT_BACKGROUND);
    // What is drawn over the objects would stay under the next copies kept.
    if (objects && GdiGetBitmapGeneration(BitmapHandle(cache)) == objectsDrawn)
        RecordStripDrawing(cache, std::move(planned));
    else
        ForgetStripDrawing(cache);
}

} // namespace

// Draws a strip straight into a DC of the caller's, without the track's cache, the view's DC or
// the guard against a second draw.
void DrawObjectIntoDC(CDC* dc, ProjektInfo* p, SampleInfo* track, TrackViewRect* strip)
{
    if (!dc || !p || !track || !strip || p->pi_Kind != PROJEKT_KIND_VIP || strip->tv_Height == 0)
        return;
    // Must come before the flags are changed below, since it is what brings them back on return.
    const SavedViewMode savedMode(p);
    // Slides drawn somewhere else are drawn one by one on a plain strip.
    if (ViewModeEntry* entry = GetViewModeEntry(p->pi_DrawMode); entry && (entry->flags & VM_SLIDES))
        entry->flags = (entry->flags & ~VM_SLIDES) | VM_FOREIGN_DC;
    TrackViewRect whole{}, content{};
    GetObjectViewRect(&whole, *strip, nullptr, track, p, TV_LEVEL_STRIP, TV_ORIGIN_STRIP, 0);
    GetObjectViewRect(&content, *strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_STRIP, 0);
    DrawTrackBackground(dc, p, track, whole, kTrackBackgroundColour);
    DrawAllObjectsForOneView(nullptr, strip, dc, content, p, track, OBJECT_DRAW_BARE, DRAW_MODE_NORMAL);
    track->si_RedrawTrack &= ~TRACK_REDRAW;
}

int64_t GetStripDrawCount() { return g_stripsDrawn; }

// A second drawing for the same project replaces the first; null takes the entry out.
void SetProjectViewDrawing(ProjektInfo* p, IProjectViewDrawing* drawing)
{
    if (drawing)
        g_viewDrawings[p] = drawing;
    else
        g_viewDrawings.erase(p);
}

IProjectViewDrawing* QueryProjectViewInterface(const ProjektInfo* p)
{
    // Uses find because indexing the map would add an empty entry for each project asked about.
    const auto found = g_viewDrawings.find(p);
    return found == g_viewDrawings.end() ? nullptr : found->second;
}

// Answers 0 only when there is nothing to draw: a missing argument, no height or no width.
// Anything else gives 1, including a refused call and a view without a DC, so 1 does not prove
// that pixels changed.
int DrawOneCompleteView(CDC* dc, ProjektInfo* p, SampleInfo* track, TrackViewRect* strip, bool drawMarkers,
                        uint32_t flags, int mode, const char* file, long line)
{
    if (!p || !track || !strip || strip->tv_Height == 0 || strip->tv_Width <= 0)
        return 0;
    if (g_running != 0) {
        // Traces both callers: the one refused here, then the one whose draw is still running.
        TracePrintf("%s(%ld): BAD:- DrawOneCompleteView called recursively from:\n", file ? file : "",
                    static_cast<long>(line));
        TracePrintf("\t\t%s(%ld): \n", g_runningFile.c_str(), g_runningLine);
        return 1;
    }
    g_runningFile = std::string(file ? file : "").substr(0, kCallerFileLength);
    g_runningLine = line;
    ++g_running;
    // Asked with the counter already raised, so a full or quick draw started from inside DrawTrack
    // is refused. Zero or more means the strip is done; a negative answer continues with the
    // built-in drawing.
    IProjectViewDrawing* drawing = QueryProjectViewInterface(p);
    if (drawing && drawing->DrawTrack(track, strip, drawMarkers, flags, mode) >= 0) {
        --g_running;
        return 1;
    }
    {
        // The inner scope releases the DC and restores the view mode before the counter drops, so
        // no other draw can start while the entry is still changed.
        const SavedViewMode savedMode(p);
        const ViewDC viewDC(dc, p, strip->tv_ViewIndex);
        if (!viewDC.Get()) {
            TracePrintf("Kein DC bekommen in DrawOneCompleteView!!!\n");
        } else {
            if (strip->tv_ViewIndex == 0)
                UpdateTrackCaption(p, track, viewDC.Get());
            HGDIOBJ old = nullptr;
            // Without TRACK_DC_UP_TO_DATE, because the cache is about to be drawn anew and may be
            // outdated or not exist yet.
            const bool prepared = PrepareTrackDC(p, track, *strip, mode, viewDC.Get(),
                                                 &CachedStrip(track, strip->tv_ViewIndex), &old, TrackDCKind::IntoCache,
                                                 0);
            if (prepared) {
                DrawStripIntoCache(viewDC.Get(), p, track, strip, drawMarkers, flags, mode);
                // Has to precede CopyStripToScreen, which prepares the same track DC with the same
                // bitmap again; a bitmap can be selected into only one DC at a time.
                ReleaseTrackDC(track, &CachedStrip(track, strip->tv_ViewIndex), old, true);
                ++g_stripsDrawn;
            }
            DrawMarkersIfAsked(p, drawMarkers);
            // Comes before CopyStripToScreen, which accepts only a cache that shows the strip's
            // current ranges.
            MarkTrackViewDrawn(strip, mode);
            // A fast draw leaves the flag set, so RedrawDirtyTracks still finds the track and
            // draws it in normal mode.
            if (mode != DRAW_MODE_FAST)
                track->si_RedrawTrack &= ~TRACK_REDRAW;
            if (prepared) {
                CopyStripToScreen(viewDC.Get(), p, track, strip, CopySource::Cache, mode);
                // The copy covered the header at the strip's left.
                DrawTrackHeader(viewDC.Get(), p, track, *strip, track->si_TrackNumber, strip->tv_ViewIndex, true, true);
            }
        }
    }
    --g_running;
    return 1;
}

int DrawOneCompleteViewQuick(CDC* dc, ProjektInfo* p, SampleInfo* track, TrackViewRect* strip, bool drawMarkers,
                             int mode)
{
    if (g_running != 0) {
        TracePrintf(
            "%s(%ld): \n\tWarning: Called DrawOneCompleteViewQuick while DrawOneCompleteView is just "
            "active!\n\tNo panic, this is possible a result of handling WM_PAINT in DrawInterrupted.\n",
            kDrawTraceSource, static_cast<long>(__LINE__));
        return 1;
    }
    // Unlike the full draw, this one fetches no DC of its own, so none means nothing is drawn.
    if (!p || !track || !strip || !dc)
        return 1;
    if (HasFlaggedObject(track, OBJECT_REDRAW_MASK, strip))
        MarkTrackForRedraw(track, strip->tv_ViewIndex);
    // An answer of zero or more ends the call here, before the position line below; that is then
    // left to the registered drawing.
    if (IProjectViewDrawing* drawing = QueryProjectViewInterface(p);
        drawing && drawing->DrawTrackQuick(track, strip, drawMarkers, mode) >= 0)
        return 1;
    // The cheapest way that works is taken: nothing for a hidden strip, then view 0's cached
    // picture, then the cache of the strip's own view, and a full draw last.
    RECT visible{};
    if (!ClipRectToDC(dc, *strip, &visible)) {
        // Nothing of the strip shows: it counts as copied, and the markers
        // still run over the tracks that do show.
        if (strip->tv_Flags & TV_STATE_REDRAW)
            MarkTrackViewDrawn(strip, mode);
        DrawMarkersIfAsked(p, drawMarkers);
    } else if (CopyStripToScreen(dc, p, track, strip, CopySource::ViewZeroCache, mode) ||
               CopyStripToScreen(dc, p, track, strip, CopySource::Cache, mode)) {
        DrawMarkersIfAsked(p, drawMarkers);
    } else {
        // The full draw sees to the markers itself, so they are not asked for again. The number is
        // only printed in trace lines.
        DrawOneCompleteView(dc, p, track, strip, drawMarkers, 0, mode, kDrawTraceSource, 8115);
    }
    // The copy covered the play cursor's line.
    DrawPositionLine(dc, p, track, *strip, GetViewServices().GetPlayCursorPos(p), false, GetCursorColor());
    return 1;
}

void DrawViewQuick(ProjektInfo* p, int32_t view, int mode)
{
    const ViewDC viewDC(nullptr, p, view);
    if (!viewDC.Get())
        return;
    SampleInfo* firstTrack = nullptr;
    // Gathered before each strip is drawn, because drawing updates the drawn positions. A strip
    // last drawn for 0 to 1000 that now shows 500 to 1500 sets it, and one such strip is enough.
    bool rangeChanged = false;
    ForVisibleTracks(p, view, [&](SampleInfo* track, bool first) {
        const TrackViewRect& strip = track->si_Views[view];
        rangeChanged = rangeChanged || strip.tv_FirstPos != strip.tv_DrawnFirstPos ||
                       strip.tv_LastPos != strip.tv_DrawnLastPos;
        if (first)
            firstTrack = track;
        DrawOneCompleteViewQuick(viewDC.Get(), p, track, &track->si_Views[view], first, mode);
    });
    // The scroll gadget is redrawn once, after the strips, and only when a range moved; a view
    // without visible tracks has no strip to place it by.
    if (rangeChanged && firstTrack)
        DrawGadget(viewDC.Get(), p, firstTrack, firstTrack->si_Views[view], ScrollGadgetOf(p, view), false);
}

void DrawAllViewsQuick(ProjektInfo* p, int mode)
{
    if (!p)
        return;
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        DrawViewQuick(p, view, mode);
    UpdateProjectInfoTexts(p);
}

void DrawAllViewsFastThenSlow(ProjektInfo* p)
{
    if (!p || !p->pi_View)
        return;
    // Drops a slow draw still waiting from an earlier call. During a run of quick calls the delay
    // starts over each time, so the slow draw comes only after the last one.
    HWND window = static_cast<CWnd*>(p->pi_View)->GetSafeHwnd();
    ::KillTimer(window, IDT_SLOW_DRAW);
    DrawAllViewsQuick(p, DRAW_MODE_FAST);
    // Zero means no timer was set; the slow draw then happens at once, or the views would keep
    // their fast picture.
    if (!::SetTimer(window, IDT_SLOW_DRAW, kSlowDrawDelayMs, nullptr)) {
        TracePrintf(
            "%s(%ld) DrawAllViewsFastThenSlow:  WARNING unable to set timer IDT_SLOW_DRAW -> we have to draw "
            "slowly here\n",
            kDrawTraceSource, static_cast<long>(__LINE__));
        DrawAllViewsSlowly(p);
    }
}

void DrawAllViewsSlowly(ProjektInfo* p) { DrawAllViewsQuick(p, DRAW_MODE_NORMAL); }

// Marks in one pass and draws in a second. A normal draw clears the track's TRACK_REDRAW, so with
// both in one loop drawing view 0 would hide the change from view 1.
void RedrawDirtyTracks(ProjektInfo* p)
{
    if (!p)
        return;
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        ForVisibleTracks(p, view, [&](SampleInfo* track, bool) {
            if ((track->si_RedrawTrack & TRACK_REDRAW) || HasFlaggedObject(track, OBJECT_REDRAW_MASK, nullptr))
                MarkTrackForRedraw(track, view);
        });
    const COLORREF cursorColour = GetCursorColor();
    for (int32_t view = 0; view < ShownViewCount(p); ++view) {
        const ViewDC viewDC(nullptr, p, view);
        // One view without a DC does not stop the others.
        if (!viewDC.Get())
            continue;
        // Read once for each view, so the line stands at the same position in all strips drawn
        // there.
        const int32_t cursor = GetViewServices().GetPlayCursorPos(p);
        ForVisibleTracks(p, view, [&](SampleInfo* track, bool first) {
            TrackViewRect* strip = &track->si_Views[view];
            // Only marked strips are drawn; the others keep what is on screen.
            if (!(strip->tv_Flags & TV_STATE_REDRAW))
                return;
            DrawOneCompleteView(viewDC.Get(), p, track, strip, first, 0, DRAW_MODE_NORMAL, kDrawTraceSource, 8034);
            DrawPositionLine(viewDC.Get(), p, track, *strip, cursor, false, cursorColour);
        });
    }
}

void DrawScrollGadgetsOfViews(ProjektInfo* p)
{
    if (!p)
        return;
    // The gadget is placed by the first visible track's strip; a view showing no track is passed
    // over.
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        if (SampleInfo* first = FirstVisibleTrack(p, view))
            DrawViewScrollGadget(p, first, first->si_Views[view], ScrollGadgetOf(p, view), false);
}
