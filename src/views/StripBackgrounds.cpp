#include "views/StripBackgrounds.h"

#include "views/RedrawMarks.h"
#include "views/ShapeDrawing.h"
#include "views/ViewModes.h"

#include "model/ProjectAccessors.h"
#include "pictures/DIB.h"
#include "shell/CommonSkin.h"

#include <algorithm>

namespace {

// The part of the picture behind the track, stretched onto the strip; false
// when the picture ends above the track.
bool DrawBackgroundPicture(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, const CDIB& picture)
{
    SampleInfo* first = FirstVisibleTrack(p, strip.tv_ViewIndex);
    if (!first)
        return false;
    const TrackViewRect& own = track->si_Views[0];
    const int32_t fromRow = own.tv_Top - first->si_Views[strip.tv_ViewIndex].tv_Top;
    const int32_t rows = std::min(own.tv_Height, picture.GetHeight() - fromRow);
    const int32_t columns = std::min(picture.GetWidth(), strip.tv_Width);
    if (fromRow < 0 || rows <= 0 || columns <= 0)
        return false;
    picture.DrawDibStretch(dc->GetSafeHdc(), strip.tv_X, strip.tv_Top, strip.tv_Width, strip.tv_Height, 0, fromRow,
                           columns, rows);
    return true;
}

} // namespace

StoryboardBackground& GetStoryboardBackground()
{
    static StoryboardBackground background;
    return background;
}

void FillStripRect(CDC* dc, const TrackViewRect& s, COLORREF colour)
{
    // A solid brush takes no notice of the colour's high byte (a strip of no
    // colour is white): its fill is the plain one without it.
    if (FillPlainRect(dc, RECT{s.tv_X, s.tv_Top, s.tv_X + s.tv_Width, s.tv_Top + s.tv_Height}, colour & 0xFFFFFF))
        return;
    CBrush brush(colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    HGDIOBJ oldPen = dc->SelectObject(::GetStockObject(NULL_PEN));
    // Without a pen a rectangle leaves out its right and bottom edge.
    dc->Rectangle(s.tv_X, s.tv_Top, s.tv_X + s.tv_Width + 1, s.tv_Top + s.tv_Height + 1);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

COLORREF GetTrackColor(int32_t visibleIndex, COLORREF fallback)
{
    const COLORREF colour = GetCommonSkinColor(visibleIndex % 2 == 0 ? SKIN_COLOR_EVEN_TRACK : SKIN_COLOR_ODD_TRACK);
    return colour == SKIN_COLOR_NONE ? fallback : colour;
}

std::optional<COLORREF> PlainTrackBackground(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip,
                                             COLORREF colour)
{
    const int32_t index = GetShownTrackNumber(project, track, strip.tv_ViewIndex);
    if (index < 0)
        return std::nullopt;
    if (project->pi_Kind != PROJEKT_KIND_VIP)
        return colour;
    const StoryboardBackground& background = GetStoryboardBackground();
    if (IsProjectInSlideLayout(project) && project->pi_View && (background.drawing || background.picture))
        return std::nullopt;
    return GetTrackColor(index, colour);
}

void DrawTrackBackground(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, COLORREF colour)
{
    if (const std::optional<COLORREF> plain = PlainTrackBackground(project, track, strip, colour)) {
        FillStripRect(dc, strip, *plain);
        return;
    }
    const int32_t index = GetShownTrackNumber(project, track, strip.tv_ViewIndex);
    if (index < 0)
        return;
    const StoryboardBackground& background = GetStoryboardBackground();
    if (IsProjectInSlideLayout(project) && project->pi_View) {
        if (background.drawing) {
            background.drawing(dc, strip);
            return;
        }
        // A track below the picture's end shows its track colour.
        if (background.picture && DrawBackgroundPicture(dc, project, track, strip, *background.picture))
            return;
    }
    FillStripRect(dc, strip, GetTrackColor(index, colour));
}
