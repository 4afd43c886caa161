/*
 * Paints the marker strip over a view's ruler: DrawMarkersInViews chooses the views and their DCs,
 * and DrawMarkersInTrackView composes one strip in a buffer. It walks pi_CursorList once and turns
 * a marker into a MarkerPainter, which takes its looks from the skin first, then its position,
 * then the room for its text, since the later steps read what the earlier ones set. DrawMarker
 * paints from that record. The painters of START and END are held back until the walk is over. The
 * text limits and spans look at later list entries, so they count on the list running in position
 * order.
 */
#include "views/MarkerDrawing.h"

#include "views/DrawingContexts.h"
#include "views/MarkerSkin.h"
#include "views/OffscreenDC.h"
#include "views/RangeBars.h"
#include "views/RangeMouse.h"
#include "views/RedrawMarks.h"
#include "views/TextDrawing.h"
#include "views/TimeRuler.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "core/ProgramOptions.h"
#include "listeners/MusicServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/VideoServices.h"
#include "model/Markers.h"
#include "pictures/DIB.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr uint32_t kChapterAlternative = 0x1; // mle_Flags of a CHAPTER marker: its hidden colour
// An END marker's text may run this far past the limit.
constexpr int kEndTextOverhang = 30;
// An EMOTION text that cannot be measured against its neighbour.
constexpr int kEmotionTextWidth = 100;
constexpr int kMinimumTextLineHeight = 12;
// Markers drawn at the strip's bottom sit this far above it, below their picture.
constexpr int kBottomPlacementMargin = 16;
constexpr uint32_t kHideSceneMarkers = 0x40; // program option

// The types that show their name.
bool HasText(int32_t type, int32_t level)
{
    return type == MARKER_SCRIPT || type == MARKER_POSITION || (type == MARKER_CHAPTER && level < kMarkerLevelQuick) ||
           type == MARKER_HARMONY || type == MARKER_EMOTION;
}

MarkerListEntry* NextMarker(MarkerListEntry* marker) { return NextEntry(marker); }

// The next marker of the type after this one.
MarkerListEntry* NextOfType(MarkerListEntry* marker, int32_t type)
{
    // A marker of the type at the very same position is passed over, so a span found this way is
    // at least one sample long.
    for (MarkerListEntry* next = NextMarker(marker); next; next = NextMarker(next))
        if (next->mle_Type == type && next->mle_StartSample > marker->mle_StartSample)
            return next;
    return nullptr;
}

// Everything one marker is drawn with.
struct MarkerPainter {
    ProjektInfo* project = nullptr;
    const MarkerListEntry* marker = nullptr;
    int32_t level = 1;
    const CDIB* bitmap = nullptr;
    SIZE size{};
    int x = 0, y = 0;
    // With fill set this is the width of the coloured area instead, and 0 then paints no colour.
    int clipWidth = -1; // the whole picture
    int32_t peak = 0;
    int textWidth = 0;
    POINT textOffset{};
    COLORREF colour = 0;
    int32_t row = 1;
    int32_t textHeight = 12;
    bool fill = false;
    COLORREF fillColour = 0;
};

// The painter of the marker, placed in the strip; false without picture.
bool SetUpPainter(MarkerPainter* painter, ProjektInfo* project, MarkerListEntry* marker, int32_t level)
{
    // The picture may come from the alternative entry, while colour, row and text values below
    // come from the type's own entry. A marker with the alternative picture so keeps its type's
    // text.
    const MarkerSkinEntry& skin = GetMarkerPictureSkin(marker);
    const MarkerSkinEntry& typeSkin = GetMarkerSkin(marker->mle_Type);
    if (!GetMarkerBitmapSize(marker, &painter->size, &painter->peak))
        return false;
    painter->project = project;
    painter->marker = marker;
    painter->level = level;
    painter->bitmap = skin.bitmap;
    // The type test is needed because bit 0x1 has a second meaning: on an EMOTION marker it is
    // MLE_SPANS_TO_NEXT.
    const bool hidden = marker->mle_Type == MARKER_CHAPTER && (marker->mle_Flags & kChapterAlternative);
    painter->colour = hidden ? typeSkin.hiddenColour : typeSkin.colour;
    painter->textOffset = typeSkin.textOffset;
    painter->row = typeSkin.row;
    painter->textHeight = typeSkin.textHeight;
    return true;
}

// How far the marker's text may run: up to the next marker of its row, at
// most the view's end. The walk stops at the list's last marker whatever its
// row, and that one leaves the text the whole view.
int TextWidthLimit(ProjektInfo* project, const TrackViewRect& view, MarkerListEntry* marker,
                   const MarkerPainter& painter, MarkerListEntry** nextOut)
{
    MarkerListEntry* next = NextMarker(marker);
    while (next && NextMarker(next) && GetMarkerSkin(next->mle_Type).row != painter.row)
        next = NextMarker(next);
    *nextOut = next;
    int32_t limit = view.tv_LastPos;
    int32_t nextPeak = 0;
    // When the walk ended on the last marker, or there is none, the limit stays at the view's end
    // and nextPeak at 0.
    if (next && NextMarker(next)) {
        limit = std::min(next->mle_StartSample, view.tv_LastPos);
        GetMarkerBitmapSize(next, nullptr, &nextPeak);
    }
    int limitX = SampleToViewX(limit, view, project);
    if (marker->mle_Type == MARKER_END)
        limitX += kEndTextOverhang;
    // The next picture begins its peak's width to the left of its position, so the text has to end
    // that much earlier.
    limitX -= nextPeak;
    const int markerX = SampleToViewX(marker->mle_StartSample, view, project);
    // The part of the picture right of the tip and a gap of 2 pixels come off the room. With
    // limitX 196, a picture 12 wide, peak 5 and the marker at 100 this gives 196 - 9 - 100 = 87.
    // The result is negative when markers stand close together, and DrawMarkerText then leaves the
    // text out.
    return limitX - (painter.size.cx + 2 - painter.peak) - markerX;
}

void DrawMarkerText(CDC* dc, const MarkerPainter& painter)
{
    const MarkerListEntry* marker = painter.marker;
    const int32_t type = marker->mle_Type;
    if (!HasText(type, painter.level))
        return;
    // The length is bounded because a name that fills the whole field may have no terminating
    // zero.
    const std::string name(marker->mle_Name, strnlen(marker->mle_Name, MARKER_NAME_LEN));
    char label[256] = {};
    std::string text = name;
    if (type == MARKER_EMOTION &&
        GetMusicServices().GetEmotionMarkerLabel(name.c_str(), MARKER_NAME_LEN, label, sizeof label))
        text = label;
    else if (type == MARKER_POSITION && name == "10")
        text = "0";
    if (text.empty())
        return;
    // Position and harmony names stay inside their picture, the others within their text width.
    const bool inPicture = type == MARKER_POSITION || type == MARKER_HARMONY;
    // textWidth plays no part for the names inside a picture, so a near neighbour does not
    // suppress them.
    const int width = inPicture ? painter.size.cx : painter.textWidth;
    if (width <= 0)
        return;
    LOGFONT description{};
    FillLogFont(&description, "", -painter.textHeight, 0);
    CFont font;
    font.CreateFontIndirect(&description);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(painter.colour);
    const int left = painter.x + painter.textOffset.x, top = painter.y + painter.textOffset.y;
    // DrawText clips to this box, so a picture lower than 12 pixels still leaves a full line for
    // the text.
    RECT box{left, top, left + width, top + std::max<int>(painter.size.cy, kMinimumTextLineHeight)};
    dc->DrawText(text.c_str(), static_cast<int>(text.size()), &box,
                 inPicture ? DT_CENTER | DT_VCENTER | DT_SINGLELINE : DT_NOPREFIX | DT_SINGLELINE);
    // The local font must be out of the DC before its destructor deletes it.
    dc->SelectObject(oldFont);
}

// A painter that was never set up has no marker and draws nothing, which lets the strip drawing
// pass START and END without asking whether the project has them.
void DrawMarker(CDC* dc, const MarkerPainter& painter)
{
    if (!painter.marker || !painter.bitmap || !painter.project ||
        !IsMarkerTypeShown(painter.project, painter.marker->mle_Type, painter.level))
        return;
    if (painter.fill) {
        // A span without width paints no colour, but its text below is still drawn.
        if (painter.clipWidth > 0)
            dc->FillSolidRect(painter.x, painter.y, painter.clipWidth, painter.size.cy, painter.fillColour);
    } else {
        const int width = painter.clipWidth < 0 ? -1 : std::min<int>(painter.clipWidth, painter.size.cx);
        painter.bitmap->DrawTransparent(dc->GetSafeHdc(), painter.x, painter.y, 0, 0, width, -1, kTransparent);
    }
    DrawMarkerText(dc, painter);
}

// Whether the marker is drawn in the walk: START and END wait to lie on
// top, a chapter gives way to the emotions it lies among, and the option
// can hide the scene markers.
bool IsDrawnInWalk(ProjektInfo* project, const MarkerListEntry* marker)
{
    switch (marker->mle_Type) {
    case MARKER_START:
    case MARKER_END: return false;
    case MARKER_CHAPTER: return !GetMusicServices().IsInsideEmotionRange(project, marker->mle_StartSample);
    case MARKER_SCENE:
        return !(ProgramOptionFlags() & kHideSceneMarkers) && GetVideoServices().IsStrongSceneCut(marker);
    default: return true;
    }
}

} // namespace

RECT GetMarkerStripRect(const TrackViewRect& view)
{
    // A picture whose tip stands on the view's first or last column has 15 more pixels of strip
    // beside it. A view at 100 with width 800 gets a strip from 85 to 915.
    return RECT{view.tv_X - 15, view.tv_Top - kMarkerStripHeight, view.tv_X + view.tv_Width + 15, view.tv_Top};
}

int32_t MarkerPictureTop(const RECT& strip, int32_t skinOffset)
{
    // INT_MAX must be caught before the sum below, which would overflow. For a strip from 40 to 70
    // an offset of 5 gives 45 and one of -16 gives 54.
    if (skinOffset == INT_MAX)
        return strip.top;
    return skinOffset < 0 ? strip.bottom + skinOffset : strip.top + skinOffset;
}

// The tests only take types away, so a type has to pass them all. Type 7, for one, is shown in a
// wave project at level 1, but not at level 2 and not with VM_SLIDES. The project must not be
// null, since its kind is read.
bool IsMarkerTypeShown(const ProjektInfo* project, int32_t type, int32_t level)
{
    const auto any = [type](std::initializer_list<int32_t> types) {
        for (int32_t t : types)
            if (t == type)
                return true;
        return false;
    };
    // GENERAL, BPM QUARTER, the thru and smooth pairs and type 19 are never drawn.
    if (type <= MARKER_GENERAL || type > MARKER_EMOTION || any({8, 12, 13, 14, 15, 19}))
        return false;
    if ((GetViewModeFlags(project) & VM_SLIDES) && any({3, 4, 5, 6, 7, 9, 10, 11}))
        return false;
    if (level >= kMarkerLevelQuick && any({3, 4, 7, 9, 10, 11, 17, 18}))
        return false;
    if (project->pi_Kind != PROJEKT_KIND_VIP && any({3, 4, 5, 6, 9, 10, 11, 18, 20}))
        return false;
    return true;
}

bool MarkerSpansIntoView(MarkerListEntry* marker, const TrackViewRect& view, int32_t type)
{
    const MarkerListEntry* next = marker ? NextOfType(marker, type) : nullptr;
    // Both comparisons are strict: a marker exactly on the first position counts as in view, not
    // as reaching into it. The next marker may also lie past the view's end, and the span then
    // covers the whole view.
    return next && marker->mle_StartSample < view.tv_FirstPos && next->mle_StartSample > view.tv_FirstPos;
}

int32_t MarkerSpanWidth(MarkerListEntry* marker, const TrackViewRect& view, ProjektInfo* project, int32_t type)
{
    const MarkerListEntry* next = marker ? NextOfType(marker, type) : nullptr;
    if (!next)
        return 0;
    const auto clamped = [&](int32_t position) {
        // Holding both ends inside the view before subtracting gives the visible part. In a view
        // from 100 to 900 a marker at 40 with its next at 400 yields 400 - 100 = 300. The view's
        // width must not be negative, as std::clamp needs ordered bounds.
        return std::clamp(SampleToViewX(position, view, project), view.tv_X, view.tv_X + view.tv_Width);
    };
    return clamped(next->mle_StartSample) - clamped(marker->mle_StartSample);
}

void DrawMarkersInTrackView(CDC* dc, ProjektInfo* project, const TrackViewRect& view, int32_t level, uint32_t flags)
{
    if (!dc || !project || view.tv_Width <= 0 ||
        (project->pi_Kind != PROJEKT_KIND_VIP && project->pi_Kind != PROJEKT_KIND_WAVE))
        return;
    RECT strip = GetMarkerStripRect(view);
    RECT visible{}; // a paint that misses the strip leaves it
    if (!ClipRectToDC(dc, strip, &visible))
        return;
    OffscreenDC buffer(dc, strip, true);
    CDC* target = buffer.Get();
    // The strip is the time ruler: its ticks and labels, the named ranges
    // over them, the markers on top.
    target->FillSolidRect(&strip, kMarkerStripColour);
    DrawMarkerArea(target, project, view, GRID_NO_LINES, kMarkerStripColour);
    // Only the reference for the picture tops moves; the background above has already covered the
    // full strip. With the bottom at 70 and a START picture 14 high the new top is 70 - 14 - 16 =
    // 40.
    if (flags & MARKERS_AT_STRIP_BOTTOM)
        strip.top = strip.bottom - GetStartMarkerBitmapHeight() - kBottomPlacementMargin;

    MarkerPainter start, end;
    bool endDrawn = false;
    for (MarkerListEntry* marker : ListWalk<MarkerListEntry>(&project->pi_CursorList)) {
        const bool spans = marker->mle_Type == MARKER_EMOTION && (marker->mle_Flags & MLE_SPANS_TO_NEXT);
        const bool inView = marker->mle_StartSample >= view.tv_FirstPos && marker->mle_StartSample <= view.tv_LastPos;
        // A marker outside the view is kept only when it is a span that began before the view and
        // is still running at its first position.
        if (!inView && !(spans && MarkerSpansIntoView(marker, view, marker->mle_Type)))
            continue;
        MarkerPainter painter;
        if (!SetUpPainter(&painter, project, marker, level))
            continue;
        const bool fills = spans && !inView;
        if (spans) {
            painter.fill = true;
            painter.clipWidth = MarkerSpanWidth(marker, view, project, marker->mle_Type);
            GetMusicServices().GetEmotionMarkerColour(marker, project, &painter.fillColour);
        }
        const int markerX = SampleToViewX(marker->mle_StartSample, view, project);
        painter.y = MarkerPictureTop(strip, GetMarkerSkin(marker->mle_Type).offset.y);
        // A span that began earlier starts at the view's left edge, and one that begins in view
        // starts right at its marker. Any other picture moves left by its peak, so that the tip
        // meets the position.
        painter.x = fills ? view.tv_X : markerX - (spans ? 0 : painter.peak);
        MarkerListEntry* next = nullptr;
        painter.textWidth = TextWidthLimit(project, view, marker, painter, &next);
        if (marker->mle_Type == MARKER_EMOTION) {
            const bool nextIsChapterInRange = next && next->mle_Type == MARKER_CHAPTER &&
                                              GetMusicServices().IsInsideEmotionRange(project, next->mle_StartSample);
            const bool nextIsBorder = next && (next->mle_Type == MARKER_START || next->mle_Type == MARKER_END);
            // A chapter inside an emotion range is not drawn in the walk, so it need not cut the
            // text short. A START or END close behind would leave a negative width and hide the
            // text; both cases get the fixed width.
            if (nextIsChapterInRange || (nextIsBorder && painter.textWidth < 0))
                painter.textWidth = kEmotionTextWidth;
        }
        // The painter is copied by value, so it outlives this turn of the loop. If the list holds
        // several START markers in view, the last one met is the one drawn.
        if (marker->mle_Type == MARKER_START)
            start = painter;
        else if (marker->mle_Type == MARKER_END)
            end = painter;
        else if (IsDrawnInWalk(project, marker))
            DrawMarker(target, painter);
        // The quick draw ends as soon as both borders are known, so markers further on in the list
        // are not drawn at this level.
        if (level == kMarkerLevelQuick && start.marker && end.marker) {
            DrawMarker(target, end);
            endDrawn = true;
            break;
        }
    }
    // END goes before START, so that START lies on top where the two pictures overlap.
    if (!endDrawn)
        DrawMarker(target, end);
    DrawMarker(target, start);
}

void DrawMarkersInViews(ProjektInfo* project, CDC* dc, int32_t viewIndex, int32_t level)
{
    if (!project || (project->pi_Kind != PROJEKT_KIND_VIP && project->pi_Kind != PROJEKT_KIND_WAVE))
        return;
    // A paint that covers nothing neither refreshes nor draws the markers.
    RECT clip{};
    if (dc && dc->GetClipBox(&clip) == NULLREGION)
        return;
    // The refresh runs once ahead of the view loop, and the quick level does without it.
    if (level == 0 || level == 1) {
        GetVideoServices().RefreshObjectMarkers(project);
        GetTvRecorderServices().RefreshCommercialMarkers(project, 0);
    }
    const int32_t first = viewIndex < 0 ? 0 : viewIndex;
    // Any negative index means all views: with three shown the loop runs from 0 to 2.
    const int32_t last = viewIndex < 0 ? ShownViewCount(project) - 1 : viewIndex;
    for (int32_t v = first; v <= last; ++v) {
        SampleInfo* track = FirstVisibleTrack(project, v);
        if (!track)
            continue;
        if (dc) {
            DrawMarkersInTrackView(dc, project, track->si_Views[v], level);
            continue;
        }
        CDC* viewDc = GetViewDC(project, v);
        if (!viewDc) {
            TracePrintf("Kein pDc in DrawMarkerInOneView\n");
            // A view without a DC is skipped and the remaining views are still drawn.
            continue;
        }
        DrawMarkersInTrackView(viewDc, project, track->si_Views[v], level);
        ReleaseViewDC(project, v, viewDc);
    }
}
