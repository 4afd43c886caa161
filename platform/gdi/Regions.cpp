// Regions (pixman region32): creation from rectangles, rounded rectangles,
// ellipses, polygons and rectangle lists, combination and queries.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cmath>

namespace tev::gdi {

int RegionKind(pixman_region32_t* r)
{
    int n = pixman_region32_n_rects(r);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void RegionFromSpans(pixman_region32_t* out, const std::vector<pixman_box32_t>& spans)
{
    pixman_region32_fini(out);
    if (spans.empty()) {
        pixman_region32_init(out);
        return;
    }
    // pixman coalesces the rows into bands; empty boxes would upset it.
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(spans.size());
    for (const auto& b : spans)
        if (b.x2 > b.x1 && b.y2 > b.y1)
            boxes.push_back(b);
    pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

bool RoundRectRow(const RECT& r, int ew, int eh, int y, int& x0, int& x1)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || y < r.top || y >= r.bottom)
        return false;
    ew = std::clamp(ew, 0, w);
    eh = std::clamp(eh, 0, h);
    double rx = ew / 2.0, ry = eh / 2.0;
    double yc = y + 0.5, dy = 0;
    if (yc < r.top + ry)
        dy = r.top + ry - yc;
    else if (yc > r.bottom - ry)
        dy = yc - (r.bottom - ry);
    if (dy <= 0 || ry <= 0 || rx <= 0) {
        x0 = r.left;
        x1 = r.right;
        return true;
    }
    double t = 1.0 - (dy / ry) * (dy / ry);
    if (t < 0)
        return false;
    double dx = rx * std::sqrt(t);
    x0 = int(std::ceil(r.left + rx - dx - 0.5));
    x1 = int(std::floor(r.right - rx + dx - 0.5)) + 1;
    if (x1 <= x0) {
        // Keep the extreme rows of thin shapes one pixel wide instead of empty.
        int c = (r.left + r.right - 1) / 2;
        x0 = c;
        x1 = c + 1;
    }
    return true;
}

// The end of the run of full-width rows that holds the given row: the rows
// above the bottom corners (all rows when the corners are empty).
int StraightRowsEnd(const RECT& r, int eh, int rowEnd)
{
    const int h = r.bottom - r.top;
    const double ry = std::clamp(eh, 0, h) / 2.0;
    // A row is straight while its centre lies at or above bottom - ry.
    const int last = ry <= 0 ? r.bottom - 1 : int(std::floor(r.bottom - ry - 0.5));
    return std::min(rowEnd, last + 1);
}

void RoundRectSpans(const RECT& r, int ew, int eh, std::vector<pixman_box32_t>& out, int rowMin, int rowMax)
{
    int y0 = std::max<int>(r.top, rowMin), y1 = std::min<int>(r.bottom, rowMax);
    for (int y = y0; y < y1; ++y) {
        int x0, x1;
        if (!RoundRectRow(r, ew, eh, y, x0, x1))
            continue;
        // Rows of one width make one box: the straight middle of a tall shape
        // costs one box, not one a row.
        if (!out.empty() && out.back().y2 == y && out.back().x1 == x0 && out.back().x2 == x1) {
            ++out.back().y2;
            // The rows down to the bottom corners are as wide as this one.
            const int straightEnd = StraightRowsEnd(r, eh, y1);
            if (x0 == r.left && x1 == r.right && straightEnd > out.back().y2) {
                out.back().y2 = straightEnd;
                y = straightEnd - 1;
            }
        } else {
            out.push_back(pixman_box32_t{x0, y, x1, y + 1});
        }
    }
}

void PolygonSpans(const POINT* pts, const INT* counts, int polygons, int fillMode, PolygonSampling sampling,
                  std::vector<pixman_box32_t>& out, int rowMin, int rowMax)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    int minY = INT32_MAX, maxY = INT32_MIN;
    const POINT* p = pts;
    for (int k = 0; k < polygons; ++k) {
        int n = counts[k];
        for (int i = 0; i < n; ++i) {
            const POINT& a = p[i];
            const POINT& b = p[(i + 1) % n];
            minY = std::min<int>(minY, a.y);
            maxY = std::max<int>(maxY, a.y);
            if (a.y == b.y)
                continue;
            if (a.y < b.y)
                edges.push_back(Edge{double(a.x), double(a.y), double(b.x), double(b.y), 1});
            else
                edges.push_back(Edge{double(b.x), double(b.y), double(a.x), double(a.y), -1});
        }
        p += n;
    }
    if (edges.empty())
        return;
    struct Hit {
        double x;
        int dir;
    };
    std::vector<Hit> hits;
    minY = std::max(minY, rowMin);
    maxY = std::min(maxY, rowMax);
    const double at = sampling == PolygonSampling::PixelCentres ? 0.5 : 0.0;
    for (int y = minY; y < maxY; ++y) {
        const double yc = y + at;
        hits.clear();
        for (const Edge& e : edges)
            if (yc >= e.y0 && yc < e.y1)
                hits.push_back(Hit{e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.x < b.x; });
        int wind = 0;
        for (size_t i = 0; i + 1 < hits.size(); ++i) {
            wind += hits[i].dir;
            bool inside = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
            if (!inside)
                continue;
            const int x0 = int(std::ceil(hits[i].x - at)), x1 = int(std::ceil(hits[i + 1].x - at));
            if (x1 > x0)
                out.push_back(pixman_box32_t{x0, y, x1, y + 1});
        }
    }
}

} // namespace tev::gdi

using namespace tev::gdi;

static HRGN NewRegion(std::shared_ptr<Region> r) { return static_cast<HRGN>(Register(std::move(r))); }

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto r = std::make_shared<Region>();
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right > left && bottom > top)
        pixman_region32_init_rect(&r->rgn, left, top, unsigned(right - left), unsigned(bottom - top));
    return NewRegion(r);
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ew, int eh)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    auto r = std::make_shared<Region>();
    std::vector<pixman_box32_t> spans;
    RoundRectSpans(RECT{left, top, right, bottom}, ew, eh, spans);
    RegionFromSpans(&r->rgn, spans);
    return NewRegion(r);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return CreateRoundRectRgn(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc)
{
    return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 2)
        return nullptr;
    auto r = std::make_shared<Region>();
    std::vector<pixman_box32_t> spans;
    PolygonSpans(points, &count, 1, fillMode, PolygonSampling::PixelPoints, spans);
    RegionFromSpans(&r->rgn, spans);
    return NewRegion(r);
}

HRGN ExtCreateRegion(const void*, DWORD size, const RGNDATA* data)
{
    if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
        data->rdh.dwSize < sizeof(RGNDATAHEADER))
        return nullptr;
    DWORD n = data->rdh.nCount;
    if (size < data->rdh.dwSize + n * sizeof(RECT))
        return nullptr;
    const RECT* rects = reinterpret_cast<const RECT*>(reinterpret_cast<const BYTE*>(data) + data->rdh.dwSize);
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(n);
    for (DWORD i = 0; i < n; ++i)
        boxes.push_back(pixman_box32_t{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    auto r = std::make_shared<Region>();
    RegionFromSpans(&r->rgn, boxes);
    return NewRegion(r);
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data)
{
    auto r = GetRegionObj(region);
    if (!r)
        return 0;
    int n = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(&r->rgn, &n);
    DWORD need = DWORD(sizeof(RGNDATAHEADER) + size_t(n) * sizeof(RECT));
    if (!data)
        return need;
    if (size < need)
        return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(n);
    data->rdh.nRgnSize = DWORD(size_t(n) * sizeof(RECT));
    pixman_box32_t* e = pixman_region32_extents(&r->rgn);
    data->rdh.rcBound = n ? RECT{e->x1, e->y1, e->x2, e->y2} : RECT{0, 0, 0, 0};
    RECT* out = reinterpret_cast<RECT*>(reinterpret_cast<BYTE*>(data) + sizeof(RGNDATAHEADER));
    for (int i = 0; i < n; ++i)
        out[i] = RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
    return need;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    auto d = GetRegionObj(dest), ra = GetRegionObj(a);
    if (!d || !ra)
        return ERROR;
    if (mode == RGN_COPY) {
        pixman_region32_copy(&d->rgn, &ra->rgn);
        return RegionKind(&d->rgn);
    }
    auto rb = GetRegionObj(b);
    if (!rb)
        return ERROR;
    switch (mode) {
    case RGN_AND: pixman_region32_intersect(&d->rgn, &ra->rgn, &rb->rgn); break;
    case RGN_OR: pixman_region32_union(&d->rgn, &ra->rgn, &rb->rgn); break;
    case RGN_DIFF: pixman_region32_subtract(&d->rgn, &ra->rgn, &rb->rgn); break;
    case RGN_XOR: {
        pixman_region32_t x, y;
        pixman_region32_init(&x);
        pixman_region32_init(&y);
        pixman_region32_subtract(&x, &ra->rgn, &rb->rgn);
        pixman_region32_subtract(&y, &rb->rgn, &ra->rgn);
        pixman_region32_union(&d->rgn, &x, &y);
        pixman_region32_fini(&x);
        pixman_region32_fini(&y);
        break;
    }
    default: return ERROR;
    }
    return RegionKind(&d->rgn);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = GetRegionObj(a), rb = GetRegionObj(b);
    if (!ra || !rb)
        return FALSE;
    return pixman_region32_equal(&ra->rgn, &rb->rgn) ? TRUE : FALSE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    auto r = GetRegionObj(region);
    if (!r)
        return ERROR;
    pixman_region32_translate(&r->rgn, dx, dy);
    return RegionKind(&r->rgn);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    auto r = GetRegionObj(region);
    return r && pixman_region32_contains_point(&r->rgn, x, y, nullptr) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rc)
{
    auto r = GetRegionObj(region);
    if (!r || !rc)
        return FALSE;
    pixman_box32_t b{rc->left, rc->top, rc->right, rc->bottom};
    return pixman_region32_contains_rectangle(&r->rgn, &b) != PIXMAN_REGION_OUT ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* rc)
{
    auto r = GetRegionObj(region);
    if (!r || !rc)
        return ERROR;
    int kind = RegionKind(&r->rgn);
    if (kind == NULLREGION) {
        SetRectEmpty(rc);
        return kind;
    }
    pixman_box32_t* e = pixman_region32_extents(&r->rgn);
    *rc = RECT{e->x1, e->y1, e->x2, e->y2};
    return kind;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    auto r = GetRegionObj(region);
    if (!r)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    pixman_region32_fini(&r->rgn);
    if (right > left && bottom > top)
        pixman_region32_init_rect(&r->rgn, left, top, unsigned(right - left), unsigned(bottom - top));
    else
        pixman_region32_init(&r->rgn);
    return TRUE;
}

// ---- painting regions (region coordinates are logical units) ----

static BOOL PaintRegionWith(HDC hdc, HRGN region, const Brush* brush, bool useDcBrush, bool invert)
{
    auto dc = GetDcObj(hdc);
    auto r = GetRegionObj(region);
    if (!dc || !r || !dc->Target())
        return FALSE;
    Pattern pat = RealizeBrush(*dc, useDcBrush ? dc->s.brush.get() : brush);
    if (pat.none && !invert)
        return TRUE;
    uint8_t rop = invert ? 0x55 : 0xF0;
    int n = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(&r->rgn, &n);
    for (int i = 0; i < n; ++i)
        FillBitmapRect(*dc,
                       RECT{boxes[i].x1 + dc->OffX(), boxes[i].y1 + dc->OffY(), boxes[i].x2 + dc->OffX(),
                            boxes[i].y2 + dc->OffY()},
                       pat, rop);
    return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    auto b = GetBrushObj(brush);
    if (!b)
        return FALSE;
    return PaintRegionWith(dc, region, b.get(), false, false);
}

BOOL PaintRgn(HDC dc, HRGN region) { return PaintRegionWith(dc, region, nullptr, true, false); }

BOOL InvertRgn(HDC dc, HRGN region) { return PaintRegionWith(dc, region, nullptr, true, true); }

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    auto r = GetRegionObj(region);
    if (!r || width <= 0 || height <= 0)
        return FALSE;
    // The frame is the region minus the region shrunk by the pen size: the
    // shrunk region keeps the points whose neighbourhood lies inside.
    HRGN inner = CreateRectRgn(0, 0, 0, 0);
    auto in = GetRegionObj(inner);
    pixman_region32_copy(&in->rgn, &r->rgn);
    for (int dx = -width; dx <= width; dx += width)
        for (int dy = -height; dy <= height; dy += height) {
            pixman_region32_t t;
            pixman_region32_init(&t);
            pixman_region32_copy(&t, &r->rgn);
            pixman_region32_translate(&t, dx, dy);
            pixman_region32_intersect(&in->rgn, &in->rgn, &t);
            pixman_region32_fini(&t);
        }
    HRGN frame = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(frame, region, inner, RGN_DIFF);
    BOOL ok = FillRgn(dc, frame, brush);
    DeleteObject(inner);
    DeleteObject(frame);
    return ok;
}
