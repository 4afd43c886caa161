// Pens and shapes: lines, polylines, polygons, rectangles, ellipses,
// rounded rectangles and 3D edges. Pixels a shape covers are gathered in a
// region first, so each pixel sees the binary raster operation once.
#include "platform/gdi/GdiInternal.h"

#include <cmath>

using namespace tev::gdi;

namespace {

struct RegionBuf {
    RegionBuf() { pixman_region32_init(&r); }
    ~RegionBuf() { pixman_region32_fini(&r); }
    RegionBuf(const RegionBuf&) = delete;
    RegionBuf& operator=(const RegionBuf&) = delete;
    pixman_region32_t r;
};

// Collects single pixels, merging horizontal runs into one-row boxes, and
// whole runs along a row or a column.
struct PixelCollector {
    std::vector<pixman_box32_t> boxes;
    void Add(int x, int y)
    {
        if (!boxes.empty()) {
            auto& b = boxes.back();
            const bool oneRow = b.y1 == y && b.y2 == y + 1; // a run of a column is taller
            if (oneRow && b.x2 == x) {
                ++b.x2;
                return;
            }
            if (oneRow && b.x1 == x + 1) {
                --b.x1;
                return;
            }
        }
        boxes.push_back(pixman_box32_t{x, y, x + 1, y + 1});
    }
    void AddRun(POINT a, POINT b) { boxes.push_back(RunBox(a, b)); }

    // The pixels from a up to b, which share a row or a column, without b.
    static pixman_box32_t RunBox(POINT a, POINT b)
    {
        const int x1 = a.x == b.x ? a.x : a.x < b.x ? a.x : b.x + 1;
        const int x2 = a.x == b.x ? a.x + 1 : a.x < b.x ? b.x : a.x + 1;
        const int y1 = a.y == b.y ? a.y : a.y < b.y ? a.y : b.y + 1;
        const int y2 = a.y == b.y ? a.y + 1 : a.y < b.y ? b.y : a.y + 1;
        return pixman_box32_t{x1, y1, x2, y2};
    }
};

// Cosmetic pen styles: lengths of alternating on/off runs.
const std::vector<int>& StyleRuns(int style)
{
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, none{};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
    }
}

struct PenContext {
    int style = PS_SOLID;
    int width = 1;
    uint32_t color = 0;
    int runIndex = 0, runLeft = 0; // position in the dash pattern, carried across segments
};

// Points of a one-pixel line from a to b, without b.
void Bresenham(POINT a, POINT b, PenContext& pc, PixelCollector& on, PixelCollector& off)
{
    const auto& runs = StyleRuns(pc.style);
    if (runs.empty() && (a.x == b.x) != (a.y == b.y)) {
        on.AddRun(a, b); // a solid line along a row or a column
        return;
    }
    int dx = std::abs(int(b.x - a.x)), dy = -std::abs(int(b.y - a.y));
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    while (!(x == b.x && y == b.y)) {
        if (runs.empty()) {
            on.Add(x, y);
        } else {
            if (pc.runLeft <= 0) {
                pc.runLeft = runs[size_t(pc.runIndex)];
            }
            ((pc.runIndex % 2) == 0 ? on : off).Add(x, y);
            if (--pc.runLeft == 0)
                pc.runIndex = (pc.runIndex + 1) % int(runs.size());
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A wide segment: a quad along the line with round caps.
void WideSegment(POINT a, POINT b, int w, std::vector<pixman_box32_t>& spans, int rowMin, int rowMax)
{
    double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    double hw = w / 2.0;
    if (len > 0) {
        double nx = -dy / len * hw, ny = dx / len * hw;
        POINT q[4] = {{LONG(std::lround(a.x + 0.5 + nx)), LONG(std::lround(a.y + 0.5 + ny))},
                      {LONG(std::lround(b.x + 0.5 + nx)), LONG(std::lround(b.y + 0.5 + ny))},
                      {LONG(std::lround(b.x + 0.5 - nx)), LONG(std::lround(b.y + 0.5 - ny))},
                      {LONG(std::lround(a.x + 0.5 - nx)), LONG(std::lround(a.y + 0.5 - ny))}};
        INT four = 4;
        PolygonSpans(q, &four, 1, WINDING, PolygonSampling::PixelCentres, spans, rowMin, rowMax);
    }
    for (POINT p : {a, b}) {
        int lx = p.x - (w - 1) / 2, ly = p.y - (w - 1) / 2;
        RoundRectSpans(RECT{lx, ly, lx + w, ly + w}, w, w, spans, rowMin, rowMax);
    }
}

bool PenOf(Dc& dc, PenContext& pc)
{
    Pen* p = dc.s.pen.get();
    if (!p || p->style == PS_NULL)
        return false;
    pc.style = p->style;
    pc.width = p->width;
    pc.color = ColorToPixel(p->dcPen ? dc.s.dcPenColor : p->color);
    return true;
}

// Pixels of a pen path through points (bitmap coordinates).
void PenPath(Dc& dc, const POINT* pts, int n, bool closed, pixman_region32_t* on, pixman_region32_t* off)
{
    PenContext pc;
    if (!PenOf(dc, pc) || n < 2)
        return;
    int segs = closed ? n : n - 1;
    if (pc.width <= 1) {
        PixelCollector a, b;
        for (int i = 0; i < segs; ++i)
            Bresenham(pts[i], pts[(i + 1) % n], pc, a, b);
        RegionFromSpans(on, a.boxes);
        RegionFromSpans(off, b.boxes);
        return;
    }
    std::vector<pixman_box32_t> spans;
    pixman_box32_t* e = pixman_region32_extents(dc.Clip());
    for (int i = 0; i < segs; ++i)
        WideSegment(pts[i], pts[(i + 1) % n], pc.width, spans, e->y1, e->y2);
    RegionFromSpans(on, spans);
}

void PaintRegion(Dc& dc, pixman_region32_t* r, const Pattern& pat, uint8_t rop)
{
    if (pat.none || !dc.Target())
        return;
    int n = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(r, &n);
    for (int i = 0; i < n; ++i)
        FillBitmapRect(dc, RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2}, pat, rop);
}

// Paints pen pixels (and the gaps of styled pens in opaque mode).
void StrokeRegions(Dc& dc, pixman_region32_t* on, pixman_region32_t* off)
{
    PenContext pc;
    if (!PenOf(dc, pc))
        return;
    uint8_t rop = Rop2ToRop3(dc.s.rop2);
    PaintRegion(dc, on, SolidPattern(pc.color), rop);
    if (dc.s.bkMode == OPAQUE)
        PaintRegion(dc, off, SolidPattern(ColorToPixel(dc.s.bkColor)), rop);
}

std::vector<POINT> ToBitmap(Dc& dc, const POINT* pts, int n)
{
    std::vector<POINT> out(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = POINT{pts[i].x + dc.OffX(), pts[i].y + dc.OffY()};
    return out;
}

// A solid one-pixel pen that copies its colour paints a path along rows and
// columns run by run, without gathering a region first: a pixel painted
// twice keeps the same colour then. False when the path or the pen needs the
// region.
bool PaintAxisRuns(Dc& dc, const POINT* pts, int n, bool closed)
{
    PenContext pc;
    if (!PenOf(dc, pc) || pc.width > 1 || !StyleRuns(pc.style).empty() || dc.s.rop2 != R2_COPYPEN)
        return false;
    const int segs = closed ? n : n - 1;
    for (int i = 0; i < segs; ++i) {
        const POINT a = pts[i], b = pts[(i + 1) % n];
        if ((a.x == b.x) == (a.y == b.y))
            return false; // a slant, or a segment of no length
    }
    const Pattern pen = SolidPattern(pc.color);
    const uint8_t rop = Rop2ToRop3(R2_COPYPEN);
    const int dx = dc.OffX(), dy = dc.OffY();
    for (int i = 0; i < segs; ++i) {
        const POINT a = pts[i], b = pts[(i + 1) % n];
        const pixman_box32_t run = PixelCollector::RunBox(POINT{a.x + dx, a.y + dy}, POINT{b.x + dx, b.y + dy});
        FillBitmapRect(dc, RECT{run.x1, run.y1, run.x2, run.y2}, pen, rop);
    }
    return true;
}

// A solid one-pixel pen and a solid brush of the pen's colour, both
// copying: the fill and the outline are one colour, so their spans and pen
// runs are painted straight, without gathering regions (a pixel painted
// twice keeps the same colour). False when the pen or the brush needs the
// regions.
bool PaintOneColourPolygon(Dc& dc, const POINT* pts, const INT* counts, int polygons,
                           const std::vector<pixman_box32_t>& spans)
{
    PenContext pc;
    if (!PenOf(dc, pc) || pc.width > 1 || !StyleRuns(pc.style).empty() || dc.s.rop2 != R2_COPYPEN)
        return false;
    const Pattern brush = RealizeBrush(dc, dc.s.brush.get());
    const Pattern pen = SolidPattern(pc.color);
    if (brush.none || !brush.solid || brush.color != pen.color)
        return false;
    const uint8_t rop = Rop2ToRop3(R2_COPYPEN);
    for (const pixman_box32_t& box : spans)
        FillBitmapRect(dc, RECT{box.x1, box.y1, box.x2, box.y2}, pen, rop);
    for (int i = 0; i < polygons; pts += counts[i], ++i) {
        PixelCollector on, off;
        for (int k = 0; k < counts[i]; ++k)
            Bresenham(pts[k], pts[(k + 1) % counts[i]], pc, on, off);
        for (const pixman_box32_t& box : on.boxes)
            FillBitmapRect(dc, RECT{box.x1, box.y1, box.x2, box.y2}, pen, rop);
    }
    return true;
}

BOOL StrokePolyline(HDC hdc, const POINT* pts, int n, bool closed)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !pts || n < 2)
        return FALSE;
    if (PaintAxisRuns(*dc, pts, n, closed))
        return TRUE;
    auto bp = ToBitmap(*dc, pts, n);
    RegionBuf on, off;
    PenPath(*dc, bp.data(), n, closed, &on.r, &off.r);
    StrokeRegions(*dc, &on.r, &off.r);
    return TRUE;
}

// Interior (brush) and outline (pen) of a rounded rectangle; the ellipse is
// the case where the corner ellipse spans the whole rectangle.
BOOL RoundShape(HDC hdc, int left, int top, int right, int bottom, int ew, int eh, bool ellipse)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    PenContext pc;
    bool hasPen = PenOf(*dc, pc);
    int w = hasPen ? pc.width : 0;
    RECT outer{left + dc->OffX(), top + dc->OffY(), right + dc->OffX(), bottom + dc->OffY()};
    if (!hasPen) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        outer.right -= 1;
        outer.bottom -= 1;
    } else if (w > 1 && pc.style != PS_INSIDEFRAME) {
        int a = (w - 1) / 2, b = w / 2;
        outer = RECT{outer.left - a, outer.top - a, outer.right + b, outer.bottom + b};
    }
    if (ellipse) {
        ew = outer.right - outer.left;
        eh = outer.bottom - outer.top;
    }
    RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    std::vector<pixman_box32_t> spans;
    RegionBuf outerR, innerR, ring, none;
    pixman_box32_t* e = pixman_region32_extents(dc->Clip());
    RoundRectSpans(outer, ew, eh, spans, e->y1, e->y2);
    RegionFromSpans(&outerR.r, spans);
    spans.clear();
    if (inner.right > inner.left && inner.bottom > inner.top)
        RoundRectSpans(inner, std::max(0, ew - 2 * w), std::max(0, eh - 2 * w), spans, e->y1, e->y2);
    RegionFromSpans(&innerR.r, spans);
    if (w == 0)
        pixman_region32_copy(&innerR.r, &outerR.r);
    pixman_region32_subtract(&ring.r, &outerR.r, &innerR.r);
    Pattern brush = RealizeBrush(*dc, dc->s.brush.get());
    PaintRegion(*dc, &innerR.r, brush, Rop2ToRop3(dc->s.rop2));
    if (hasPen)
        StrokeRegions(*dc, &ring.r, &none.r);
    return TRUE;
}

} // namespace

BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = GetDcObj(hdc);
    if (!dc)
        return FALSE;
    POINT pts[2] = {dc->s.position, POINT{x, y}};
    dc->s.position = POINT{x, y};
    return StrokePolyline(hdc, pts, 2, false);
}

BOOL Polyline(HDC hdc, const POINT* pts, int n) { return StrokePolyline(hdc, pts, n, false); }

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD n)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !pts || n == 0)
        return FALSE;
    std::vector<POINT> all{dc->s.position};
    all.insert(all.end(), pts, pts + n);
    dc->s.position = pts[n - 1];
    return StrokePolyline(hdc, all.data(), int(all.size()), false);
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !pts || !counts || polygons <= 0)
        return FALSE;
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return FALSE;
        total += counts[i];
    }
    auto bp = ToBitmap(*dc, pts, total);
    std::vector<pixman_box32_t> spans;
    pixman_box32_t* e = pixman_region32_extents(dc->Clip());
    PolygonSpans(bp.data(), counts, polygons, dc->s.polyFillMode, PolygonSampling::PixelPoints, spans, e->y1, e->y2);
    if (PaintOneColourPolygon(*dc, bp.data(), counts, polygons, spans))
        return TRUE;
    RegionBuf fill, on, off;
    RegionFromSpans(&fill.r, spans);
    const POINT* p = bp.data();
    for (int i = 0; i < polygons; ++i) {
        RegionBuf a, b;
        PenPath(*dc, p, counts[i], true, &a.r, &b.r);
        pixman_region32_union(&on.r, &on.r, &a.r);
        pixman_region32_union(&off.r, &off.r, &b.r);
        p += counts[i];
    }
    pixman_region32_subtract(&fill.r, &fill.r, &on.r);
    PaintRegion(*dc, &fill.r, RealizeBrush(*dc, dc->s.brush.get()), Rop2ToRop3(dc->s.rop2));
    StrokeRegions(*dc, &on.r, &off.r);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int n) { return PolyPolygon(hdc, pts, &n, 1); }

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return RoundShape(hdc, left, top, right, bottom, 0, 0, false);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return RoundShape(hdc, left, top, right, bottom, 0, 0, true);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh)
{
    return RoundShape(hdc, left, top, right, bottom, ew, eh, false);
}

BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !rc)
        return FALSE;
    // The classic 3D colours (face, shadow, highlight, dark shadow, light).
    constexpr COLORREF face = 0xF0F0F0, shadow = 0xA0A0A0, hilight = 0xFFFFFF, dark = 0x696969, light = 0xE3E3E3;
    RECT r = *rc;
    int ox = dc->OffX(), oy = dc->OffY();
    auto line = [&](int l, int t, int rr, int b, COLORREF c) {
        FillBitmapRect(*dc, RECT{l + ox, t + oy, rr + ox, b + oy}, SolidPattern(ColorToPixel(c)), 0xF0);
    };
    auto ring = [&](COLORREF tl, COLORREF br) {
        if (IsRectEmpty(&r))
            return;
        if (flags & BF_TOP)
            line(r.left, r.top, r.right, r.top + 1, tl);
        if (flags & BF_LEFT)
            line(r.left, r.top, r.left + 1, r.bottom, tl);
        if (flags & BF_BOTTOM)
            line(r.left, r.bottom - 1, r.right, r.bottom, br);
        if (flags & BF_RIGHT)
            line(r.right - 1, r.top, r.right, r.bottom, br);
        if (flags & BF_LEFT)
            r.left++;
        if (flags & BF_TOP)
            r.top++;
        if (flags & BF_RIGHT)
            r.right--;
        if (flags & BF_BOTTOM)
            r.bottom--;
    };
    bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        if (mono)
            ring(0, 0);
        else if (flat)
            ring(shadow, shadow);
        else if (edge & BDR_RAISEDOUTER)
            ring(light, dark);
        else
            ring(shadow, hilight);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        if (mono || flat)
            ring(face, face);
        else if (edge & BDR_RAISEDINNER)
            ring(hilight, shadow);
        else
            ring(dark, light);
    }
    if ((flags & BF_MIDDLE) && !IsRectEmpty(&r))
        line(r.left, r.top, r.right, r.bottom, mono ? 0xFFFFFF : face);
    if (flags & BF_ADJUST)
        *rc = r;
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    auto dc = GetDcObj(hdc);
    if (!dc || !rc)
        return FALSE;
    if (IsRectEmpty(rc))
        return TRUE;
    // Every other pixel of the frame, inverted.
    int ox = dc->OffX(), oy = dc->OffY();
    PixelCollector dots;
    for (int x = rc->left; x < rc->right; ++x) {
        if (((x - rc->left) & 1) == 0) {
            dots.Add(x + ox, rc->top + oy);
            if (rc->bottom - 1 > rc->top)
                dots.Add(x + ox, rc->bottom - 1 + oy);
        }
    }
    for (int y = rc->top + 1; y < rc->bottom - 1; ++y) {
        if (((y - rc->top) & 1) == 0) {
            dots.Add(rc->left + ox, y + oy);
            if (rc->right - 1 > rc->left)
                dots.Add(rc->right - 1 + ox, y + oy);
        }
    }
    RegionBuf r;
    RegionFromSpans(&r.r, dots.boxes);
    PaintRegion(*dc, &r.r, SolidPattern(0), 0x55);
    return TRUE;
}
