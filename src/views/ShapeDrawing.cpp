/*
 * Draws small shapes with solid fills where these give the same pixels, and with GDI pens and
 * brushes otherwise. FillsPlainly makes that choice for FillPlainRect, DrawDropDownArrow and
 * DrawFilledShape, and DrawSolidRect inherits it. The arrow's fills are measured once from its own
 * polygon. The skin functions read places through the transport services and fall back to the
 * caller's default.
 */
#include "views/ShapeDrawing.h"

#include "listeners/TransportServices.h"

#include <algorithm>
#include <vector>

namespace {

// Its top byte is set, so it cannot equal a plain RGB colour.
constexpr COLORREF kNoPenColour = static_cast<COLORREF>(-1);

} // namespace

// With 200 in a, 100 in b and 25 percent, a channel becomes (100 * 75 + 200 * 25) / 100 = 125. A
// percentage outside 0 to 100 extrapolates and is clamped to 0..255. The top byte of the result is
// zero.
COLORREF BlendColor(COLORREF a, COLORREF b, int percent)
{
    auto channel = [&](int shift) {
        const int mixed = (static_cast<int>((b >> shift) & 0xFF) * (100 - percent) +
                           static_cast<int>((a >> shift) & 0xFF) * percent) /
                          100;
        return static_cast<COLORREF>(std::clamp(mixed, 0, 255)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

namespace {

// A colour with a non-zero top byte is not plain RGB, and a raster operation other than R2_COPYPEN
// has to combine with the pixels already there; both need the pen and brush.
bool FillsPlainly(CDC* dc, const RECT& rect, COLORREF colour)
{
    return (colour >> 24) == 0 && rect.left < rect.right && rect.top < rect.bottom &&
           ::GetROP2(dc->GetSafeHdc()) == R2_COPYPEN;
}

} // namespace

bool FillPlainRect(CDC* dc, const RECT& rect, COLORREF colour)
{
    if (!FillsPlainly(dc, rect, colour))
        return false;
    dc->FillSolidRect(&rect, colour);
    return true;
}

namespace {

void DrawArrowPolygon(CDC* dc, int cx, int cy, COLORREF colour)
{
    const POINT triangle[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    CBrush brush(colour);
    CPen pen(PS_SOLID, 1, colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(triangle, 3);
    // The old pen and brush go back before the local ones are destroyed, because GDI objects must
    // not be deleted while selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// A row's run of the arrow's pixels, from its centre.
struct ArrowRun {
    // The offsets are relative to the centre, and to is exclusive, so the width is to - from.
    int dy, from, to;
};

// The runs the arrow's polygon covers, learned once from the polygon
// itself: filling them costs each object drawn far less than the polygon.
const std::vector<ArrowRun>& ArrowRuns()
{
    // The static is initialised on the first call only. If the DC or bitmap cannot be created, the
    // empty list is kept and arrows are drawn as polygons from then on.
    static const std::vector<ArrowRun> runs = [] {
        constexpr int kSize = 16, kCentre = kSize / 2;
        std::vector<ArrowRun> found;
        CDC dc;
        CBitmap bitmap;
        if (!dc.CreateCompatibleDC(nullptr) || !bitmap.CreateBitmap(kSize, kSize, 1, 32, nullptr))
            return found;
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kSize, kSize, RGB(255, 255, 255));
        DrawArrowPolygon(&dc, kCentre, kCentre, RGB(0, 0, 0));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize;) {
                if (dc.GetPixel(x, y) != RGB(0, 0, 0)) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < kSize && dc.GetPixel(x, y) == RGB(0, 0, 0))
                    ++x;
                // With the centre at 8, a row black from x = 4 to 12 leaves x at 13 and is stored
                // as -4 to 5, nine pixels.
                found.push_back(ArrowRun{y - kCentre, from - kCentre, x - kCentre});
            }
        dc.SelectObject(old);
        return found;
    }();
    return runs;
}

} // namespace

void DrawDropDownArrow(CDC* dc, int cx, int cy, COLORREF colour)
{
    // Right and bottom are exclusive, hence one more than the triangle's outermost points.
    const RECT extent{cx - 4, cy - 2, cx + 5, cy + 3};
    if (!FillsPlainly(dc, extent, colour) || ArrowRuns().empty()) {
        DrawArrowPolygon(dc, cx, cy, colour);
        return;
    }
    for (const ArrowRun& run : ArrowRuns())
        dc->FillSolidRect(cx + run.from, cy + run.dy, run.to - run.from, 1, colour);
}

void DrawFilledShape(CDC* dc, const RECT& rect, COLORREF fill, COLORREF pen, int penWidth)
{
    // An outline of one pixel is the rectangle's border; the fill is inside it.
    const COLORREF outline = pen == kNoPenColour ? fill : pen;
    // The fill and the outline must both be plain; a wider pen takes the GDI path.
    if (penWidth == 1 && (fill >> 24) == 0 && FillsPlainly(dc, rect, outline)) {
        dc->FillSolidRect(&rect, outline);
        // For a 10 by 6 rectangle the second fill covers 8 by 4 and leaves a one-pixel border. At
        // two pixels wide or high no inside remains, and the outline colour covers everything.
        const RECT inside{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        if (fill != outline && inside.left < inside.right && inside.top < inside.bottom)
            dc->FillSolidRect(&inside, fill);
        return;
    }
    CBrush brush;
    brush.CreateSolidBrush(fill);
    CPen outlinePen;
    outlinePen.CreatePen(PS_SOLID, penWidth, outline);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&outlinePen);
    dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void DrawSolidRect(CDC* dc, const RECT& rect, COLORREF colour) { DrawFilledShape(dc, rect, colour, colour, 1); }

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    // LineTo leaves out its end point, so a line from (5,5) to itself would draw nothing; aiming
    // at (5,6) sets just (5,5).
    dc->LineTo(x2, x1 == x2 && y1 == y2 ? y2 + 1 : y2);
}

RECT GetSkinRect(const char* section, const char* key, const RECT& defaultRect)
{
    int32_t values[4] = {};
    if (!GetTransportServices().GetSkinRect(section, key, values))
        return defaultRect;
    return RECT{values[0], values[1], values[2], values[3]};
}

POINT GetSkinPoint(const char* section, const char* key, POINT defaultPoint)
{
    // The point is the first two of the key's four numbers; the zeros only pad the default and are
    // dropped.
    const RECT r = GetSkinRect(section, key, RECT{defaultPoint.x, defaultPoint.y, 0, 0});
    return POINT{r.left, r.top};
}
