#include "views/StripBackgrounds.h"

#include "model/ProjectAccessors.h"
#include "shell/CommonSkin.h"

void FillStripRect(CDC* dc, const TrackViewRect& s, COLORREF colour)
{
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

void DrawTrackBackground(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, COLORREF colour)
{
    const int32_t index = GetShownTrackNumber(project, track, strip.tv_ViewIndex);
    if (index < 0)
        return;
    FillStripRect(dc, strip, project->pi_Kind == PROJEKT_KIND_VIP ? GetTrackColor(index, colour) : colour);
}
