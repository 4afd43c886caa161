/*
 * Brings the selection and mark state recorded as drawn on each object in line with its current
 * state, then repaints what changed. ResetTrackObjectStates walks the tracks and flips the drawn
 * bits. A selection change goes to MarkPlayList for one object, or is gathered into a single
 * RedrawTrackInAllViews for the track. MarkPlayList first tries to draw over the strip's cached
 * picture and falls back to drawing the whole strip.
 */
#include "views/SelectionRedraw.h"

#include "views/ArrangementRedraw.h"
#include "views/DrawingContexts.h"
#include "views/DrawingDriver.h"
#include "views/ObjectHandles.h"
#include "views/PlayCursorLines.h"
#include "views/RedrawMarks.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/TrackObjects.h"

namespace {

constexpr const char* kSelectionSource = "CS";
// The drawn state of an object (ple_Flags): drawn as selected, and a mark
// drawn with the mark the object carries.
constexpr uint32_t kDrawnMarked = 0x8;
constexpr uint32_t kMarked = PLE_AUDIO_MARK;

// Touching ends do not count: for a strip from 1000 to 2000, an object from 500 to 1000 fails
// because 1000 < 1000 is false. An object with no length never overlaps.
bool OverlapsStrip(const PlayListEntry* o, const TrackViewRect& strip)
{
    return o->ple_StartZeit < strip.tv_LastPos && strip.tv_FirstPos < o->ple_TempEndZeit &&
           o->ple_StartZeit < o->ple_TempEndZeit;
}

// Sets or clears the drawn bit to follow the state; true when it changed.
bool Follow(PlayListEntry* o, uint32_t drawnBit, bool state)
{
    if (state == ((o->ple_Flags & drawnBit) != 0))
        return false;
    // The test above proved that the bit differs from the state, so toggling it is enough to make
    // them agree.
    o->ple_Flags ^= drawnBit;
    return true;
}

// The decorations of the object over the strip's cached picture, copied to
// the view; false when that could not be done.
bool DrawSelectionInPlace(ProjektInfo* p, SampleInfo* track, PlayListEntry* o, TrackViewRect* strip)
{
    CDC* viewDC = GetViewDC(p, strip->tv_ViewIndex);
    if (!viewDC)
        return false;
    bool drawn = false;
    HGDIOBJ old = nullptr;
    CBitmap** slot = &CachedStrip(track, strip->tv_ViewIndex);
    // Only a successful prepare is paired with ReleaseTrackDC, while the view DC is released on
    // either path.
    if (PrepareTrackDC(p, track, *strip, DRAW_MODE_FAST, viewDC, slot, &old, TrackDCKind::OntoCache,
                       TRACK_DC_UP_TO_DATE)) {
        TrackViewRect rect{};
        // Without a rectangle for the object nothing is copied, and the false result makes
        // MarkPlayList draw the whole strip.
        if (GetObjectViewRect(&rect, *strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_STRIP, 0)) {
            DrawObjectDecorations(TrackDC(track), p, track, rect, o, *strip);
            DrawFadeLines(TrackDC(track), p, track, rect, o, *strip, false);
            CopyTrackDCToView(viewDC, track, *strip);
            drawn = true;
        }
        ReleaseTrackDC(track, slot, old, true);
    }
    // The copy covered the play cursor's line.
    if (drawn)
        DrawPositionLine(viewDC, p, track, *strip, GetViewServices().GetPlayCursorPos(p), false, GetCursorColor());
    ReleaseViewDC(p, strip->tv_ViewIndex, viewDC);
    return drawn;
}

} // namespace

void RedrawTrackInAllViews(ProjektInfo* p, SampleInfo* track)
{
    if (!p || !track)
        return;
    for (int32_t view = 0; view < ShownViewCount(p); ++view)
        if (IsTrackVisibleInView(p, view, track))
            DrawOneCompleteView(nullptr, p, track, &track->si_Views[view], false, 0, DRAW_MODE_NORMAL, kSelectionSource,
                                1999);
}

void MarkPlayList(ProjektInfo* p, SampleInfo* track, PlayListEntry* o, TrackViewRect* strip)
{
    if (!p || !track || !o || !strip || strip->tv_Height < 1)
        return;
    // A transition is only traced; nothing is drawn for it and its flags stay as they are.
    if (IsTransitionObject(o)) {
        TracePrintf("%s(%ld) IsSingleTrackTransitionPLE(PLE) is true in MarkPlayList\n", kSelectionSource, 598L);
        return;
    }
    long line = 681;
    // Slides are drawn whole with their strip.
    if (!IsObjectInStoryboardMode(track, p)) {
        if (DrawSelectionInPlace(p, track, o, strip))
            return;
    } else if (!(o->ple_Flags & PLE_SELECTED)) {
        // A slide that is no longer selected carries this flag into the full strip drawing below.
        o->ple_Flags |= PLE_DESELECTED;
        line = 613;
    }
    DrawOneCompleteView(nullptr, p, track, strip, false, 0, DRAW_MODE_NORMAL, kSelectionSource, line);
}

int32_t ResetTrackObjectStates(ProjektInfo* p)
{
    if (!p)
        return 0;
    int32_t walked = 0;
    for (SampleInfo* track = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); track; track = NextEntry(track)) {
        ++walked;
        const bool slides = IsObjectInStoryboardMode(track, p);
        bool redraw = false;
        for (PlayListEntry* o : ObjectsOf(track)) {
            // Both bits are updated in statements of their own, before the test, so a changed
            // selection cannot keep the mark from being followed.
            const bool selection = Follow(o, PLE_SELECTED2, IsObjectSelected(o));
            const bool marking = Follow(o, kDrawnMarked, (o->ple_Flags & kMarked) != 0);
            if (!selection && !marking)
                continue;
            for (int32_t view = 0; view < ShownViewCount(p); ++view) {
                TrackViewRect* strip = &track->si_Views[view];
                if (!IsTrackVisibleInView(p, view, track) || !OverlapsStrip(o, *strip))
                    continue;
                // Drawing in place needs a changed selection, a project in slide layout and a
                // track that is not itself shown as slides.
                if (selection && !slides && IsProjectInSlideLayout(p)) {
                    MarkPlayList(p, track, o, strip);
                } else {
                    o->ple_Flags |= PLE_DESELECTED;
                    // A change of the mark alone sets the flag but asks for no redraw here; only a
                    // changed selection does.
                    redraw = redraw || selection;
                }
            }
        }
        if (!redraw)
            continue;
        // Runs once after all objects of the track, so many changed objects cost one redraw per
        // view.
        RedrawTrackInAllViews(p, track);
        if (IsProjectInSlideLayout(p))
            continue;
        // Outside the slide layout the cursor line is drawn again on top of the strips just
        // redrawn.
        for (int32_t view = 0; view < ShownViewCount(p); ++view)
            if (IsTrackVisibleInView(p, view, track))
                DrawCursorLineInTrack(p, track, view, GetViewServices().GetPlayCursorPos(p), -1, nullptr);
    }
    return walked;
}
