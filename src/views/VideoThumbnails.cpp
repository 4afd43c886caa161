/*
 * Works out where the thumbnails of video objects stand in a strip and which source time each one
 * shows, and stores both in the object. A VideoThumbnailPlaces serves one track in one view: List
 * takes the ruler's grid, then places a thumbnail at the object's start, further ones on the grid
 * and one at its end. While a drag is active, selected objects keep the grid they had before it.
 */
#include "views/VideoThumbnails.h"

#include "views/DrawingContexts.h"
#include "views/RedrawMarks.h"
#include "views/StripRanges.h"
#include "views/TimeRuler.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "video/ObjectGeometry.h"
#include "video/SourceFrames.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kWholeBody = 0x100; // the body without a caption band

void ClearThumbnails(ObjectThumbnailPositions* t)
{
    std::fill(std::begin(t->tp_X), std::end(t->tp_X), THUMB_EMPTY_X);
    std::fill(std::begin(t->tp_Source), std::end(t->tp_Source), int64_t{-1});
}

// The entries of one object, filled in order.
class ThumbnailList {
public:
    // Creating the list already discards the object's previous entries; spacing, phase and flags
    // are left alone.
    ThumbnailList(ProjektInfo* p, PlayListEntry* o) : m_project(p), m_object(o), m_t(&o->ple_Thumbnails)
    {
        ClearThumbnails(m_t);
    }
    bool Add(int32_t x, int32_t position)
    {
        if (m_count >= OBJECT_THUMBNAIL_COUNT)
            return false;
        m_t->tp_X[m_count] = x;
        m_t->tp_Source[m_count] = SamplesToMilliSecondsForGetVideoFrame(
            m_object, CalcLocalPositionIn(m_project, m_object, position));
        ++m_count;
        return true;
    }
    // Drops the last entries whose thumbnail reaches past x.
    void DropReachingInto(int32_t x, int32_t width, int32_t keep)
    {
        // With a width of 80 and x 300, an entry at 240 reaches 320 and goes, while one at 220
        // just touches 300 and stays. The first `keep` entries remain even if they overlap.
        while (m_count > keep && m_t->tp_X[m_count - 1] + width > x) {
            --m_count;
            m_t->tp_X[m_count] = THUMB_EMPTY_X;
            m_t->tp_Source[m_count] = -1;
        }
    }
    int32_t Count() const { return m_count; }

private:
    ProjektInfo* m_project;
    PlayListEntry* m_object;
    ObjectThumbnailPositions* m_t;
    int32_t m_count = 0;
};

// The grid's spacing and first position: the ruler's, or while the object
// is dragged its own grid moved to the strip.
RulerStep ThumbnailGrid(PlayListEntry* o, const TrackViewRect& strip, RulerStep grid)
{
    ObjectThumbnailPositions& t = o->ple_Thumbnails;
    // The phase ties the grid to the source, so thumbnails travel with the object. With phase
    // 3800, step 2400 and start sample 0, a start moved to 1300 puts a grid point at 5100; for a
    // strip from 0 the first one is 300. Returning early keeps the stored phase and spacing from
    // being overwritten during the drag.
    if (TimelineDragActive() && IsObjectSelected(o) && t.tp_Spacing > 0) {
        t.tp_Flags |= THUMBS_DRAG_SPACING;
        grid.step = t.tp_Spacing;
        const double aligned = double(t.tp_Phase) + o->ple_StartZeit - o->ple_StartSample;
        const double steps = std::ceil((strip.tv_FirstPos - aligned) / grid.step);
        grid.first = static_cast<int32_t>(std::llround(aligned + steps * grid.step));
        return grid;
    }
    // The flag is still set on the first call after a drag, so the redraw is requested once and
    // not on each call.
    if (t.tp_Flags & THUMBS_DRAG_SPACING)
        o->ple_Flags |= PLE_REDRAW; // its thumbnails move back to the ruler's grid
    t.tp_Flags &= ~THUMBS_DRAG_SPACING;
    t.tp_Phase = grid.first - o->ple_StartZeit + o->ple_StartSample;
    t.tp_Spacing = grid.step;
    return grid;
}

// The ruler's grid and the content area are the strip's, the same for each
// of its objects.
void PrepareObject(ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, const TrackViewRect& content,
                   const RulerStep& ruler, PlayListEntry* o, uint32_t flags)
{
    const RulerStep grid = ThumbnailGrid(o, strip, ruler);
    ThumbnailList list(p, o);
    ObjectThumbnailPositions& t = o->ple_Thumbnails;
    t.tp_Flags &= ~(THUMBS_FIRST_AT_START | THUMBS_LAST_AT_END);
    TrackViewRect rect{};
    GetObjectViewRect(&rect, strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, VIEW_RECT_UNCLIPPED);
    // The rectangle keeps the object's height but takes the content area's range and width, so
    // that pixels convert to samples at the scale of the view.
    rect.tv_FirstPos = content.tv_FirstPos;
    rect.tv_LastPos = content.tv_LastPos;
    rect.tv_X = content.tv_X;
    rect.tv_Width = content.tv_Width;
    const int32_t width = GetThumbnailWidthInSamples(o, rect, flags);
    const int32_t pixels = GetThumbnailWidth(o, rect, flags);
    const int32_t from = content.tv_FirstPos, to = content.tv_LastPos;
    const int32_t start = o->ple_StartZeit, end = o->ple_TempEndZeit;
    const int32_t visibleStart = std::max(start, from), visibleEnd = std::min(end, to);
    const auto x = [&](int32_t position) { return SampleToRangeX(content, position); };
    // Stored x values count from the object's visible left edge, so a first thumbnail partly
    // scrolled out gets a negative x.
    const int32_t originX = x(visibleStart);
    if (start >= from && start <= to) {
        list.Add(x(start) - originX, start);
        t.tp_Flags |= THUMBS_FIRST_AT_START;
    } else if (start < from && start + width > from) {
        list.Add(x(start) - x(from), start);
        t.tp_Flags |= THUMBS_FIRST_AT_START;
    } else if (const auto before = static_cast<int32_t>(std::llround(grid.first - grid.step));
               before > start && before + width > from) {
        list.Add(1 - (x(from) - x(before)), before);
    }
    // A thumbnail at the left edge is kept even where the one at the end overlaps it.
    const int32_t leading = list.Count();
    // Grid thumbnails need room for the first and last ones beside each other. A step of 0 would
    // keep the loop from ending, and the 64-bit sums avoid overflow with long objects.
    if (grid.step > 0 && int64_t{end} - start >= 2 * int64_t{width})
        for (double g = grid.first; g < visibleEnd; g += grid.step) {
            const auto position = static_cast<int32_t>(std::llround(g));
            if (position >= visibleStart && position >= start + width && !list.Add(x(position) - originX + 1, position))
                break;
        }
    // The end may lie up to one thumbnail width past the view, as its picture stands to the left
    // of it. For an object visible from x 100 to 500 and a width of 80, it is placed at 320, and
    // grid entries reaching beyond that are removed first.
    if (end > from && int64_t{end} <= int64_t{to} + width) {
        const int32_t lastX = x(end) - originX - pixels;
        list.DropReachingInto(lastX, pixels, leading);
        if (list.Add(lastX, end))
            t.tp_Flags |= THUMBS_LAST_AT_END;
    }
}

} // namespace

// Returned by reference so that callers can set it. It is one flag for the whole program, and
// selected objects follow the ruler again only after it is reset.
bool& TimelineDragActive()
{
    static bool active = false;
    return active;
}

int32_t GetThumbnailWidthForBody(PlayListEntry* o, int32_t bodyHeight)
{
    if (!o || !o->ple_PI || !o->ple_PI->pi_VideoReader)
        return 0;
    // Rounded, plus one pixel: a height of 90 at an aspect of 1.5 gives 136. A width of 0 means
    // that the object has no video reader.
    return static_cast<int32_t>(std::lround(bodyHeight * GetScaledObjectAspect(o))) + 1;
}

int32_t GetThumbnailWidth(PlayListEntry* o, const TrackViewRect& rect, uint32_t flags)
{
    return GetThumbnailWidthForBody(o, rect.tv_Height - ((flags & kWholeBody) ? 0 : kObjectCaptionHeight));
}

int32_t GetThumbnailWidthInSamples(PlayListEntry* o, const TrackViewRect& rect, uint32_t flags)
{
    const int32_t pixels = GetThumbnailWidth(o, rect, flags);
    return pixels > 0 ? PixelsToSamples(rect, pixels) : 0;
}

int32_t GetMaxThumbnailWidth(ProjektInfo* p, int32_t view, uint32_t flags)
{
    int32_t widest = 0;
    if (!p || view < 0 || view > 2)
        return 0;
    ForVisibleTracks(p, view, [&](SampleInfo* track, bool) {
        for (PlayListEntry* o : ObjectsOf(track)) {
            // Without VIEW_RECT_UNCLIPPED, objects outside the view's time range yield no
            // rectangle and do not count.
            TrackViewRect rect{};
            if ((o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO)) &&
                GetObjectViewRect(&rect, track->si_Views[view], o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, 0))
                widest = std::max(widest, GetThumbnailWidth(o, rect, flags));
        }
    });
    return widest;
}

VideoThumbnailPlaces::VideoThumbnailPlaces(CDC* dc, ProjektInfo* p, SampleInfo* track, int32_t view, uint32_t flags)
    : m_dc(dc), m_project(p), m_track(track), m_flags(flags),
      m_shown(p && track && IsTrackVisibleInView(p, view, track))
{
    // The strip pointer is set only for a shown track; IsVideo checks m_shown, so FollowGrid and
    // List do not reach the pointer otherwise.
    if (!m_shown)
        return;
    m_strip = &track->si_Views[view];
    GetObjectViewRect(&m_content, *m_strip, nullptr, track, p, TV_LEVEL_CONTENT, TV_ORIGIN_VIEW, 0);
}

bool VideoThumbnailPlaces::IsVideo(const PlayListEntry* o) const
{
    return m_shown && o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO);
}

const RulerStep& VideoThumbnailPlaces::Ruler()
{
    // Computed at the first video object and then shared by all objects of the strip, so a track
    // without video does not pay for it.
    if (!m_ruler)
        m_ruler = CalcRulerLabelStep(m_dc, m_project, *m_strip, m_flags);
    return *m_ruler;
}

// Updates only phase, spacing and flags; the listed thumbnails stay as they are until List runs.
void VideoThumbnailPlaces::FollowGrid(PlayListEntry* o)
{
    if (IsVideo(o))
        ThumbnailGrid(o, *m_strip, Ruler());
}

void VideoThumbnailPlaces::List(PlayListEntry* o)
{
    if (IsVideo(o))
        PrepareObject(m_project, m_track, *m_strip, m_content, Ruler(), o, m_flags);
}

void PrepareVideoThumbnailPositions(CDC* dc, ProjektInfo* p, SampleInfo* track, int32_t view, uint32_t flags)
{
    VideoThumbnailPlaces places(dc, p, track, view, flags);
    for (PlayListEntry* o : ObjectsOf(track))
        places.List(o);
}
