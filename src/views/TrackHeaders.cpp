/*
 * Paints a track's header layer through an offscreen buffer, clipped to its shape. The two drawing
 * functions call each other: DrawTrackHeader has the background drawn, and the background calls it
 * back for the buffer with force on and background off, which ends the recursion.
 */
#include "views/TrackHeaders.h"

#include "views/OffscreenDC.h"
#include "views/TimeRuler.h"
#include "views/ViewModes.h"

#include "core/Logger.h"

namespace {

// Copies or blends the layer into the header rectangle of the DC.
void PaintLayer(CDC* dc, CBitmap* layer, const TrackHeader& header)
{
    CDC source;
    if (!source.CreateCompatibleDC(dc))
        return;
    CBitmap* old = source.SelectObject(layer);
    const RECT& r = header.rect;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (header.alpha) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, header.alpha, 0};
        dc->AlphaBlend(r.left, r.top, width, height, &source, 0, 0, width, height, blend);
    } else {
        dc->BitBlt(r.left, r.top, width, height, &source, 0, 0, SRCCOPY);
    }
    // The layer must leave this DC, because a bitmap can be selected into just one DC at a time.
    source.SelectObject(old);
}

} // namespace

void DrawTrackHeader(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip, int32_t, int32_t,
                     bool force, bool withBackground)
{
    if (!dc || !p || !track || (!(track->si_HeaderWord & TRACK_HEADER_REDRAW) && !force) || IsProjectInSlideLayout(p))
        return;
    if (withBackground)
        DrawTrackHeaderBackground(dc, p, track, strip);
    if (!p->pi_View)
        TracePrintf("Kein pi_TevView in drawmute and solo\n");
    // Cleared after drawing, so the next call without force returns early until the bit is set
    // again.
    track->si_HeaderWord &= ~TRACK_HEADER_REDRAW;
}

void DrawTrackHeaderBackground(CDC* dc, ProjektInfo* p, SampleInfo* track, const TrackViewRect& strip)
{
    if (!dc || !p || !track || !track->si_Header)
        return;
    const TrackHeader& header = *track->si_Header;
    CBitmap* layer = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList) ? header.filledLayer : header.emptyLayer;
    if (!layer || !layer->GetSafeHandle())
        return;
    // The matching restore at the end takes the clip region off the caller's DC again.
    const int saved = dc->SaveDC();
    CRgn clip;
    if (!header.alpha && header.region) {
        // CombineRgn needs an existing destination. The copy is moved from header to view
        // coordinates, so the view's own region stays where it is.
        clip.CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(clip, header.region, nullptr, RGN_COPY);
        clip.OffsetRgn(header.rect.left, header.rect.top);
        dc->SelectClipRgn(&clip);
    } else if (header.alpha) {
        // A blended header leaves out the ruler's area, so the layer is not blended over the
        // ruler.
        const RECT grid = GetRulerRect(p, strip, 0);
        CRgn gridArea;
        clip.CreateRectRgnIndirect(&header.rect);
        gridArea.CreateRectRgnIndirect(&grid);
        clip.CombineRgn(&clip, &gridArea, RGN_DIFF);
        dc->SelectClipRgn(&clip);
    }
    {
        // The inner block ends the buffer's life before the DC is restored.
        OffscreenDC buffer(dc, header.rect, false);
        PaintLayer(buffer.Get(), layer, header);
        if (buffer.IsBuffered()) {
            DrawTrackHeader(buffer.Get(), p, track, strip, track->si_TrackNumber, strip.tv_ViewIndex, true, false);
            buffer.Flush();
        }
    }
    dc->RestoreDC(saved);
}
