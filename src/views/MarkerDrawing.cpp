#include "views/MarkerDrawing.h"

#include "views/DrawingContexts.h"
#include "views/MarkerSkin.h"
#include "views/RangeMouse.h"
#include "views/RedrawMarks.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"

#include "core/Logger.h"
#include "model/Markers.h"
#include "pictures/DIB.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr uint32_t kChapterAlternative = 0x1; // mle_Flags of a CHAPTER marker: its hidden colour

// The types that show their name.
bool HasText(int32_t type, int32_t level)
{
    return type == MARKER_SCRIPT || type == MARKER_POSITION || (type == MARKER_CHAPTER && level < kMarkerLevelQuick) ||
           type == MARKER_HARMONY || type == MARKER_EMOTION;
}

void DrawMarker(CDC* dc, ProjektInfo* project, const TrackViewRect& view, const RECT& strip,
                const MarkerListEntry* marker, int32_t level)
{
    const MarkerSkinEntry& skin = GetMarkerSkin(marker->mle_Type);
    SIZE size{};
    int32_t peak = 0;
    if (!GetMarkerBitmapSize(marker, &size, &peak) || !IsMarkerTypeShown(project, marker->mle_Type, level))
        return;
    const int x = SampleToViewX(marker->mle_StartSample, view, project) - peak;
    const int y = MarkerPictureTop(strip, skin.offset.y);
    skin.bitmap->DrawTransparent(dc->GetSafeHdc(), x, y, 0, 0, -1, -1, kTransparent);
    if (!HasText(marker->mle_Type, level) || !marker->mle_Name[0])
        return;
    const bool hidden = marker->mle_Type == MARKER_CHAPTER && (marker->mle_Flags & kChapterAlternative);
    std::string text = marker->mle_Name;
    if (marker->mle_Type == MARKER_POSITION && text == "10")
        text = "0";
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(hidden ? skin.hiddenColour : skin.colour);
    // Position and harmony names stay inside their picture.
    const bool inPicture = marker->mle_Type == MARKER_POSITION || marker->mle_Type == MARKER_HARMONY;
    const RECT picture{x, y, x + size.cx, y + size.cy};
    dc->ExtTextOut(x + skin.textOffset.x, y + skin.textOffset.y, inPicture ? ETO_CLIPPED : 0, &picture, text.c_str(),
                   static_cast<UINT>(text.size()), nullptr);
}

} // namespace

RECT GetMarkerStripRect(const TrackViewRect& view)
{
    return RECT{view.tv_X - 15, view.tv_Top - kMarkerStripHeight, view.tv_X + view.tv_Width + 15, view.tv_Top};
}

int32_t MarkerPictureTop(const RECT& strip, int32_t skinOffset)
{
    if (skinOffset == INT_MAX)
        return strip.top;
    return skinOffset < 0 ? strip.bottom + skinOffset : strip.top + skinOffset;
}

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

void DrawMarkersInTrackView(CDC* dc, ProjektInfo* project, const TrackViewRect& view, int32_t level)
{
    if (!dc || !project || view.tv_Width <= 0 ||
        (project->pi_Kind != PROJEKT_KIND_VIP && project->pi_Kind != PROJEKT_KIND_WAVE))
        return;
    const RECT strip = GetMarkerStripRect(view);
    dc->FillSolidRect(&strip, kMarkerStripColour);
    const MarkerListEntry* start = nullptr;
    const MarkerListEntry* end = nullptr;
    for (MarkerListEntry* marker : ListWalk<MarkerListEntry>(&project->pi_CursorList)) {
        if (marker->mle_StartSample < view.tv_FirstPos || marker->mle_StartSample > view.tv_LastPos)
            continue;
        if (marker->mle_Type == MARKER_START)
            start = marker;
        else if (marker->mle_Type == MARKER_END)
            end = marker;
        else
            DrawMarker(dc, project, view, strip, marker, level);
    }
    for (const MarkerListEntry* onTop : {end, start})
        if (onTop)
            DrawMarker(dc, project, view, strip, onTop, level);
}

void DrawMarkersInViews(ProjektInfo* project, CDC* dc, int32_t viewIndex, int32_t level)
{
    if (!project)
        return;
    const int32_t first = viewIndex < 0 ? 0 : viewIndex;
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
            continue;
        }
        DrawMarkersInTrackView(viewDc, project, track->si_Views[v], level);
        ReleaseViewDC(project, v, viewDc);
    }
}
