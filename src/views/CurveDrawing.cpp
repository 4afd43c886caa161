/*
 * Draws an object's rubber-band curves as lines with a shadow, and works out the colours for them.
 * DrawObjectCurves goes through the effect ids and hands each curve it finds to DrawCurve, which
 * turns the view's range into stored positions and joins the points in it through
 * DrawShadowedLine. A point's handle goes on by DrawPointHandle once the lines on both its sides
 * are drawn, so neither line crosses it. AdjustColour derives the shadow and the paler look of an
 * unedited curve by way of hue, saturation and lightness.
 */
#include "views/CurveDrawing.h"

#include "model/EffectTable.h"
#include "model/Queries.h"
#include "shell/CommonSkin.h"
#include "views/CurveEditing.h"
#include "views/ShapeDrawing.h"
#include "views/TrackViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRubberObjectSkinColour = 60;
constexpr int32_t kMovieProject = 2;

// h is in degrees from 0 to 360, s and l run from 0 to 1.
struct Hsl {
    double h, s, l;
};

Hsl ToHsl(double r, double g, double b)
{
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out{0, 0, (mx + mn) / 2};
    const double d = mx - mn;
    // A grey has no hue, and leaving here keeps the divisions by d and by the sums below away from
    // zero.
    if (d == 0)
        return out;
    // The spread is measured against the widest one possible at this lightness: channels of 0.8
    // and 0.4 give l = 0.6 and s = 0.4 / (2 - 1.2) = 0.5.
    out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The largest channel picks the third of the colour circle. Red with more blue than green
    // would turn negative, so 6 is added: (1, 0, 0.5) gives -0.5 + 6 = 5.5, which is 330 degrees.
    if (mx == r)
        out.h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        out.h = (b - r) / d + 2;
    else
        out.h = (r - g) / d + 4;
    out.h *= 60;
    return out;
}

// One channel from the hue t in turns: it climbs from p to q in the first sixth, stays at q up to
// one half, falls back by two thirds and rests at p.
double HueToChannel(double p, double q, double t)
{
    // The callers shift a hue of 0 to 1 by a third at most, so one turn added or taken off is
    // enough.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

BYTE ToByte(double channel) { return static_cast<BYTE>(std::clamp(std::round(channel * 255), 0.0, 255.0)); }

} // namespace

COLORREF AdjustColour(COLORREF colour, int32_t brightness, int32_t saturation)
{
    int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // Whole-number division cuts off the fraction: 35 % of 255 gives 89. A brightness of 100 or
    // more leaves the channels alone.
    if (brightness < 100) {
        r = r * brightness / 100;
        g = g * brightness / 100;
        b = b * brightness / 100;
    }
    Hsl hsl = ToHsl(r / 255.0, g / 255.0, b / 255.0);
    hsl.s = std::min(1.0, hsl.s * saturation / 100.0);
    // Without saturation all three channels equal the lightness.
    if (hsl.s == 0)
        return RGB(ToByte(hsl.l), ToByte(hsl.l), ToByte(hsl.l));
    // q is the highest and p the lowest channel of the result. Pure red at 21 % saturation has l =
    // 0.5, q = 0.605 and p = 0.395, which makes RGB(154, 101, 101).
    const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const double p = 2 * hsl.l - q;
    const double h = hsl.h / 360;
    return RGB(ToByte(HueToChannel(p, q, h + 1.0 / 3)), ToByte(HueToChannel(p, q, h)),
               ToByte(HueToChannel(p, q, h - 1.0 / 3)));
}

COLORREF GetCurveColour(int32_t id, const GUID* pluginClass, const GUID* parameter)
{
    const COLORREF skin = GetCommonSkinColor(kRubberObjectSkinColour);
    return skin != SKIN_COLOR_NONE ? skin : GetEffectCurveColour(id, pluginClass, parameter);
}

void DrawShadowedLine(CDC* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, HPEN curvePen, HPEN shadowPen)
{
    HDC hdc = dc->GetSafeHdc();
    const int oldMode = dc->SetROP2(R2_COPYPEN);
    // The shadow goes first, so the curve's own line stays on top where the two overlap on steep
    // segments.
    HGDIOBJ oldPen = ::SelectObject(hdc, shadowPen);
    dc->MoveTo(x1, y1 + 1);
    dc->LineTo(x2, y2 + 1);
    ::SelectObject(hdc, curvePen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SetROP2(oldMode);
    ::SelectObject(hdc, oldPen);
}

void DrawPointHandle(ProjektInfo* project, CDC* dc, const RubberPoint* point, const TrackViewRect* viewTrack, int32_t x,
                     int32_t y, COLORREF curveColour, COLORREF shadowColour)
{
    if (!dc || !point || !viewTrack)
        return;
    const CurveHandleSize size = GetCurveHandleSize(project);
    // The rectangle sits one row lower than y alone would put it: a 6 x 6 handle at (10, 20) runs
    // from (7, 18) to (13, 24).
    RECT r{x - size.width / 2, y - size.height / 2 + 1, x + size.width / 2, y + size.height / 2 + 1};
    r.left = std::max<LONG>(r.left, viewTrack->tv_X);
    r.right = std::min<LONG>(r.right, viewTrack->tv_X + viewTrack->tv_Width);
    r.top = std::max<LONG>(r.top, viewTrack->tv_Top);
    r.bottom = std::min<LONG>(r.bottom, viewTrack->tv_Top + viewTrack->tv_Height);
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    DrawFilledShape(dc, r, shadowColour, curveColour, 1);
    if (point->rp_Flags & RPF_SELECTED) {
        // The centre is that of the clipped rectangle, so the dot of a handle cut by the view's
        // edge moves into the part still showing.
        const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        DrawSolidRect(dc, RECT{cx - 1, cy - 1, cx + 1, cy + 1}, curveColour);
    }
}

void DrawCurve(PlayListEntry* o, SampleInfo* track, ProjektInfo* project, RubberCurve* curve, CDC* dc,
               const TrackViewRect* viewTrack, int32_t id)
{
    if (!o || !curve || !dc || !viewTrack || !(curve->rb_Flags & RBF_SHOWN))
        return;
    const bool edited = curve->rb_Flags & RBF_EDITED;
    const double f = GetCurveTimeFactor(o);
    COLORREF c = GetCurveColour(id);
    // The shadow must be taken from the full colour, before c is made paler below.
    COLORREF s = AdjustColour(c, 35, 100);
    if (!edited) {
        c = AdjustColour(c, 100, 21);
        s = AdjustColour(s, 100, 21);
    }
    HPEN curvePen = ::CreatePen(PS_SOLID, 1, c);
    HPEN shadowPen = ::CreatePen(PS_SOLID, 1, s);
    if (!curvePen || !shadowPen) {
        if (curvePen)
            ::DeleteObject(curvePen);
        if (shadowPen)
            ::DeleteObject(shadowPen);
        return;
    }
    auto xOf = [&](int32_t position) { return SampleToViewX(position, *viewTrack, project); };
    auto yOf = [&](int32_t value) { return CurveValueToY(project, track, viewTrack, o, curve, value); };
    // The view's ends are converted once, so the points can be compared by their stored positions.
    const int32_t from = ArrangementToStored(o, viewTrack->tv_FirstPos, f);
    const int32_t to = ArrangementToStored(o, viewTrack->tv_LastPos, f);

    // The segment into the view starts at the last point before it, or at
    // the object's start with the first point's value.
    RubberPoint* previous = FindPointAtOrBefore(curve, from);
    // A point found after the view's start is no starting point for the first segment.
    if (previous && from < previous->rp_Position)
        previous = nullptr;
    int32_t x0 = previous ? xOf(GetPointArrangementPos(o, previous, f)) : xOf(o->ple_StartZeit);
    // A curve without points becomes a level line at the effect's default value.
    int32_t y0 = yOf(previous            ? previous->rp_Value
                     : FirstPoint(curve) ? FirstPoint(curve)->rp_Value
                                         : GetEffectDefaultValue(id, 0));
    RubberPoint* beyond = nullptr;
    for (RubberPoint* q = previous ? NextPoint(previous) : FirstPoint(curve); q; q = NextPoint(q)) {
        if (q->rp_Position < from)
            continue;
        // The points are taken in rising order, so the first one past the view ends the walk. With
        // a view from 1000 to 2000 and points at 500, 1500 and 2500, the loop draws 500 to 1500,
        // and the line after it runs on to 2500.
        if (q->rp_Position > to) {
            beyond = q;
            break;
        }
        const int32_t x = xOf(GetPointArrangementPos(o, q, f)), y = yOf(q->rp_Value);
        DrawShadowedLine(dc, x0, y0, x, y, curvePen, shadowPen);
        if (edited && previous)
            DrawPointHandle(project, dc, previous, viewTrack, x0, y0, c, s);
        x0 = x;
        y0 = y;
        previous = q;
    }
    // The last value holds to the object's end.
    const int32_t x = beyond ? xOf(GetPointArrangementPos(o, beyond, f)) : xOf(o->ple_EndZeit);
    const int32_t y = beyond ? yOf(beyond->rp_Value) : y0;
    DrawShadowedLine(dc, x0, y0, x, y, curvePen, shadowPen);
    if (edited && previous)
        DrawPointHandle(project, dc, previous, viewTrack, x0, y0, c, s);
    ::DeleteObject(curvePen);
    ::DeleteObject(shadowPen);
}

void DrawObjectCurves(PlayListEntry* o, CDC* dc, const TrackViewRect* viewTrack, ProjektInfo* project)
{
    if (!o || !dc || !viewTrack || !project || project->pi_Kind != kMovieProject || viewTrack->tv_Width <= 2 ||
        viewTrack->tv_Height <= 2 || o->ple_RubberCount <= 0)
        return;
    // The search for the track walks the project: only objects with curves need it.
    SampleInfo* track = nullptr;
    for (int32_t id = 0; id <= FX_LIGHTS_LUMA; ++id)
        if (id != FX_GENERAL_VFX_PLUGIN_EFFECT)
            if (RubberCurve* curve = GetRubberCurve(o, id, false)) {
                if (!track && !(track = FindTrackOfObjectInProjekt(project, o)))
                    return;
                DrawCurve(o, track, project, curve, dc, viewTrack, id);
            }
}
